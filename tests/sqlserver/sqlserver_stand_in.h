#pragma once

#include "db/connection.h"
#include "tds_listener.h"

// theConnection opened the way the program opens SQL Server (Qt's ODBC driver, FreeTDS), against the TDS
// stand-in on 127.0.0.1; closed again before the stand-in stops.
class SqlServerStandIn {
public:
    explicit SqlServerStandIn(const QByteArray& collation = tds::kChinesePrcCiAs) : listener(collation) {}
    ~SqlServerStandIn() { db::closeConnection(); }
    SqlServerStandIn(const SqlServerStandIn&) = delete;
    SqlServerStandIn& operator=(const SqlServerStandIn&) = delete;

    // Logs in and forgets what the driver itself sent on the way, so that only the program's requests remain.
    std::optional<QString> open(const QString& user = QStringLiteral("velmora"),
                                const QString& password = QStringLiteral("secret"),
                                const QString& database = QStringLiteral("WY")) {
        auto error = db::openConnection(user, password, database, listener.server(), 10);
        listener.forgetRequests();
        return error;
    }

    tds::Listener listener;
};
