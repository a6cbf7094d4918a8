-- Velmora: the client's seven tables for SQL Server.
-- For the database administrator: run once in the suite's database before the first start.
-- The program itself creates, alters and drops no table; it reads and writes these and the suite's own tables.
-- The database's default collation is expected to be case-insensitive Simplified Chinese (e.g. Chinese_PRC_CI_AS),
-- so that codes differing only in letter case compare equal.

-- Item categories, a tree below the roots XMLX001 收入, XMLX002 代收代付 and XMLX003 支出 (not stored).
CREATE TABLE dbo.DSDF项目类别 (
    ID int IDENTITY(1, 1) NOT NULL CONSTRAINT PK_DSDF项目类别 PRIMARY KEY,
    代号 nvarchar(8) NOT NULL,
    名称 nvarchar(100) NOT NULL,
    上级代号 nvarchar(8) NOT NULL,
    级别 smallint NOT NULL,
    顶级类别 nvarchar(10) NOT NULL,
    备注 nvarchar(500) NULL,
    CzyDH nvarchar(50) NULL,
    updatedate datetime NULL
);
CREATE UNIQUE INDEX ix_项目类别_代号 ON dbo.DSDF项目类别 (代号);
CREATE INDEX ix_项目类别_上级 ON dbo.DSDF项目类别 (上级代号);
CREATE INDEX ix_项目类别_顶级 ON dbo.DSDF项目类别 (顶级类别, 级别) INCLUDE (代号, 名称, 上级代号);

-- Invoice types; updatedate holds the day alone.
CREATE TABLE dbo.DSDF开票类型New (
    代号 nvarchar(8) NOT NULL CONSTRAINT PK_DSDF开票类型New PRIMARY KEY,
    名称 nvarchar(100) NOT NULL,
    备注 nvarchar(500) NULL,
    czydh nvarchar(50) NULL,
    updatedate datetime NULL
);

-- Payment methods: 收款方式 of receipts and 付款方式 of payments; updatedate holds the day alone.
CREATE TABLE dbo.DSDF收款方式New (
    代号 nvarchar(8) NOT NULL CONSTRAINT PK_DSDF收款方式New PRIMARY KEY,
    名称 nvarchar(100) NOT NULL,
    备注 nvarchar(500) NULL,
    czydh nvarchar(50) NULL,
    updatedate datetime NULL
);

-- Receipts. 名称 is the owner's ZH_ID as decimal text, the employee's 工号 or an other party's name.
CREATE TABLE dbo.DSDF收款记录New (
    SK_ID int IDENTITY(1, 1) NOT NULL CONSTRAINT PK_DSDF收款记录New PRIMARY KEY,
    名称 nvarchar(100) NULL,
    对象类型 nvarchar(10) NULL,
    项目 nvarchar(8) NULL,
    收款日期 datetime NULL,
    金额 money NULL,
    摘要 nvarchar(500) NULL,
    开票类型 nvarchar(8) NULL,
    开票号 nvarchar(50) NULL,
    收款方式 nvarchar(8) NULL,
    票据号 nvarchar(50) NULL,
    收款人 nvarchar(50) NULL,
    备注 nvarchar(500) NULL,
    CzyDH nvarchar(50) NULL,
    updatedate datetime NULL,
    sc tinyint NOT NULL CONSTRAINT DF_DSDF收款记录New_sc DEFAULT 0,
    管理处 nvarchar(50) NULL
);
-- Month lists and sums of one party.
CREATE INDEX ix_收款_对象 ON dbo.DSDF收款记录New (对象类型, 名称, 收款日期) INCLUDE (sc, 金额, 项目);
-- Office lists, statistics and the item balance of unified payments.
CREATE INDEX ix_收款_管理处 ON dbo.DSDF收款记录New (管理处, 收款日期) INCLUDE (sc, 对象类型, 项目, 金额);
-- In-use counts of item categories.
CREATE INDEX ix_收款_项目 ON dbo.DSDF收款记录New (项目) INCLUDE (sc);

-- Advance receipts: the receipt columns without 项目; owners and employees only.
CREATE TABLE dbo.DSDF预收记录 (
    YS_ID int IDENTITY(1, 1) NOT NULL CONSTRAINT PK_DSDF预收记录 PRIMARY KEY,
    名称 nvarchar(100) NULL,
    对象类型 nvarchar(10) NULL,
    收款日期 datetime NULL,
    金额 money NULL,
    摘要 nvarchar(500) NULL,
    开票类型 nvarchar(8) NULL,
    开票号 nvarchar(50) NULL,
    收款方式 nvarchar(8) NULL,
    票据号 nvarchar(50) NULL,
    收款人 nvarchar(50) NULL,
    备注 nvarchar(500) NULL,
    CzyDH nvarchar(50) NULL,
    updatedate datetime NULL,
    sc tinyint NOT NULL CONSTRAINT DF_DSDF预收记录_sc DEFAULT 0,
    管理处 nvarchar(50) NULL
);
-- Month lists and the advance balances.
CREATE INDEX ix_预收_对象 ON dbo.DSDF预收记录 (对象类型, 名称, 收款日期) INCLUDE (sc, 金额);
CREATE INDEX ix_预收_管理处 ON dbo.DSDF预收记录 (管理处, 收款日期) INCLUDE (sc, 对象类型, 金额);

-- Payments: advance payouts (预收支付 1), write-off payouts, other-party payments and unified payments
-- (名称 N'统一付款', removed when deleted).
CREATE TABLE dbo.DSDF付款记录New (
    FK_ID int IDENTITY(1, 1) NOT NULL CONSTRAINT PK_DSDF付款记录New PRIMARY KEY,
    名称 nvarchar(100) NULL,
    对象类型 nvarchar(10) NULL,
    项目 nvarchar(8) NULL,
    付款日期 datetime NULL,
    金额 money NULL,
    摘要 nvarchar(500) NULL,
    开票类型 nvarchar(8) NULL,
    开票号 nvarchar(50) NULL,
    付款方式 nvarchar(8) NULL,
    票据号 nvarchar(50) NULL,
    付款人 nvarchar(50) NULL,
    备注 nvarchar(500) NULL,
    预收支付 tinyint NOT NULL CONSTRAINT DF_DSDF付款记录New_预收支付 DEFAULT 0,
    CzyDH nvarchar(50) NULL,
    updatedate datetime NULL,
    sc tinyint NOT NULL CONSTRAINT DF_DSDF付款记录New_sc DEFAULT 0,
    管理处 nvarchar(50) NULL
);
-- Month lists of one party and the advance balances (预收支付 = 1).
CREATE INDEX ix_付款_对象 ON dbo.DSDF付款记录New (对象类型, 名称, 付款日期) INCLUDE (sc, 预收支付, 金额, 项目);
-- Unified payments of an office (名称 N'统一付款') and office lists.
CREATE INDEX ix_付款_管理处 ON dbo.DSDF付款记录New (管理处, 名称, 付款日期) INCLUDE (sc, 对象类型, 项目, 金额);
CREATE INDEX ix_付款_管理处日期 ON dbo.DSDF付款记录New (管理处, 付款日期) INCLUDE (sc, 对象类型, 项目, 金额);
-- In-use counts of item categories.
CREATE INDEX ix_付款_项目 ON dbo.DSDF付款记录New (项目) INCLUDE (sc);

-- Write-off links: one row per write-off payout, never changed or deleted.
CREATE TABLE dbo.DSDF代收代付New (
    ID int IDENTITY(1, 1) NOT NULL CONSTRAINT PK_DSDF代收代付New PRIMARY KEY,
    FK_ID int NOT NULL,
    SK_ID int NOT NULL,
    czydh nvarchar(50) NULL,
    updatedate datetime NULL
);
-- The link lock and the used amount of a receipt.
CREATE INDEX ix_代收代付_SK ON dbo.DSDF代收代付New (SK_ID) INCLUDE (FK_ID);
CREATE INDEX ix_代收代付_FK ON dbo.DSDF代收代付New (FK_ID) INCLUDE (SK_ID);
