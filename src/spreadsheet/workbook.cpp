/*
 * Opens, edits and saves a spreadsheet package at workbook level: sheet list, relationships,
 * content types and styles. open, create and openBytes fill a WorkbookData through loadStructure.
 * An .xls file is first converted by LibreOffice into a working xlsx copy in a temporary folder
 * and is converted back when saved. sheet and addSheet hand out Worksheet objects, kept in loaded,
 * that point back to the shared WorkbookData and its styles. Edits set dirty flags, and save or
 * saveToBytes runs prepareParts to write only the changed parts before releasing the package, so
 * each workbook is saved once.
 */
#include "file_io.h"
#include "package.h"
#include "sheet_markup.h"
#include "workbook_p.h"

#include <QTemporaryDir>

namespace spreadsheet {

QString convertWithOffice(const QString& input, const QString& outDir, const QString& format, const QString& profileDir,
                          const QString& stage);
void requireOffice();

namespace {
const QString kWorksheetType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
const QString kStylesType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");

// Wraps detail in the message used for a file that is not a valid workbook.
Error damaged(const QString& detail) {
    return Error(QStringLiteral("文件已损坏或不是Excel工作簿（%1）").arg(detail));
}

// Matches only the last segment of the relationship type. Both ".../relationships/worksheet" forms
// match "worksheet", while a type ending in "/chartsheet" does not.
bool relTypeIs(const XmlNode& rel, QStringView kind) {
    const QString type = rel.attr(QStringLiteral("Type"));
    return type.endsWith(u'/' + kind.toString());
}

const QString kReadingStage = QStringLiteral("正在用LibreOffice读取.xls文件……");
const QString kWritingStage = QStringLiteral("正在用LibreOffice保存为.xls文件……");

// Only the extension counts, in any case: "Book.XLS" is legacy, but "book.xlsx" does not end with
// ".xls" and so is not.
bool isLegacyName(const QString& path) {
    return path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive);
}

// A folder of its own for the files of an .xls conversion and LibreOffice's profile.
std::unique_ptr<QTemporaryDir> conversionFolder() {
    requireOffice();
    auto temp = std::make_unique<QTemporaryDir>();
    if (!temp->isValid())
        throw Error(QStringLiteral("无法创建临时文件夹"));
    return temp;
}

// Converts the workbook `xlsx` to .xls in `temp` and puts the result in place of `path`.
void saveAsLegacy(const QString& xlsx, const QTemporaryDir& temp, const QString& path) {
    const QString converted =
        convertWithOffice(xlsx, temp.filePath(QStringLiteral("out")), QStringLiteral("xls:MS Excel 97"),
                          temp.filePath(QStringLiteral("profile")), kWritingStage);
    // The converted file, read with the kMaxReadBytes limit, replaces the contents of path.
    replaceFileContents(path, readFileBytes(converted, kMaxReadBytes));
}

} // namespace

// The state of one open workbook, shared with every Worksheet::Impl through its book pointer.
// Parsed copies of workbook.xml, its rels and the content types are edited in memory. The matching
// Dirty flags tell prepareParts which of them to write.
struct WorkbookData {
    // Empty once save or saveToBytes has run, and both of them check this.
    std::optional<Package> pkg;
    QString path; // what the caller named
    bool legacy = false;
    // Owns the folder that holds workCopy and the LibreOffice profile for as long as the workbook
    // exists. save converts from it.
    std::unique_ptr<QTemporaryDir> temp;
    QString workCopy; // the xlsx we edit when the caller's file is .xls

    QString workbookPart;
    XmlNode workbook;
    QString relsPart;
    XmlNode rels;
    XmlNode contentTypes;
    bool workbookDirty = false, relsDirty = false, typesDirty = false;
    QString relPrefix; // prefix bound to the relationships namespace in workbook.xml
    QString stylesPart;
    StyleSheet styles;
    bool stylesCreated = false;
    std::vector<std::unique_ptr<Worksheet>> loaded;

    // Throws instead of returning null, so callers can dereference the result directly.
    XmlNode* sheetsNode() {
        XmlNode* sheets = workbook.child(QStringLiteral("sheets"));
        if (!sheets)
            throw damaged(QStringLiteral("没有工作表列表"));
        return sheets;
    }
    QString idAttr() const { return relPrefix + QStringLiteral(":id"); }
    // The relationship id of a sheet entry; its prefix may be declared on the entry itself.
    QString relIdOf(const XmlNode& entry) const {
        for (const auto& a : entry.attrs) {
            if (!a.first.endsWith(QStringLiteral(":id")))
                continue;
            // For an attribute "x:id", the declaration "xmlns:x" is looked up first on the entry
            // and then on the workbook root. The value is taken only when that namespace ends in
            // "/relationships". With no such attribute the id is empty and relById finds nothing.
            const QString declaration = QStringLiteral("xmlns:") + a.first.chopped(3);
            const QString uri = entry.hasAttr(declaration) ? entry.attr(declaration) : workbook.attr(declaration);
            if (uri.endsWith(QStringLiteral("/relationships")))
                return a.second;
        }
        return {};
    }
    // A linear search over the workbook relationships. The first relationship whose Id matches
    // wins.
    XmlNode* relById(const QString& id) {
        for (XmlNode* rel : rels.elements(QStringLiteral("Relationship")))
            if (rel->attr(QStringLiteral("Id")) == id)
                return rel;
        return nullptr;
    }
    // Part names are compared without regard to case. An existing override has its type replaced,
    // and otherwise a new one is appended.
    void setOverride(const QString& part, const QString& type) {
        const QString partName = u'/' + part;
        for (XmlNode* o : contentTypes.elements(QStringLiteral("Override")))
            if (o->attr(QStringLiteral("PartName")).compare(partName, Qt::CaseInsensitive) == 0) {
                o->setAttr(QStringLiteral("ContentType"), type);
                typesDirty = true;
                return;
            }
        XmlNode o = contentTypes.makeSibling(QStringLiteral("Override"));
        o.attrs = {{QStringLiteral("PartName"), partName}, {QStringLiteral("ContentType"), type}};
        contentTypes.children.push_back(o);
        typesDirty = true;
    }
    void removeOverride(const QString& part) {
        const QString partName = u'/' + part;
        std::erase_if(contentTypes.children, [&](const XmlNode& n) {
            return n.kind == XmlNode::Element && n.localName() == u"Override" &&
                   n.attr(QStringLiteral("PartName")).compare(partName, Qt::CaseInsensitive) == 0;
        });
        typesDirty = true;
    }
    // Picks the smallest free rIdN: with rId1 and rId3 in use, the new id is rId2.
    QString addRelationship(const QString& type, const QString& target) {
        int n = 1;
        while (relById(QStringLiteral("rId%1").arg(n)))
            ++n;
        XmlNode rel = rels.makeSibling(QStringLiteral("Relationship"));
        const QString id = QStringLiteral("rId%1").arg(n);
        rel.attrs = {{QStringLiteral("Id"), id}, {QStringLiteral("Type"), type}, {QStringLiteral("Target"), target}};
        rels.children.push_back(rel);
        relsDirty = true;
        return id;
    }
    // The target of a workbook relationship as the workbook's rels part writes it.
    QString relativeTarget(const QString& part) const {
        const qsizetype slash = workbookPart.lastIndexOf(u'/');
        const QString dir = slash < 0 ? QString() : workbookPart.left(slash + 1);
        // With workbookPart "xl/workbook.xml", dir is "xl/", so "xl/worksheets/sheet2.xml" becomes
        // "worksheets/sheet2.xml". A part outside that folder gets an absolute target with a
        // leading slash.
        return part.startsWith(dir) ? part.mid(dir.size()) : u'/' + part;
    }
    void unselect(const QString& sheetName); // a sheet not loaded: its selected mark is patched out of its markup
    XmlNode* sheetEntry(const QString& name) {
        for (XmlNode* s : sheetsNode()->elements(QStringLiteral("sheet")))
            if (s->attr(QStringLiteral("name")) == name)
                return s;
        return nullptr;
    }
};

struct Workbook::Impl : WorkbookData {};

PartReader openOriginalPart(WorkbookData& book, const QString& part) {
    return book.pkg->openPart(part);
}

// Returns quietly when the entry, its relationship or its part is missing, external, or not a
// worksheet. The part is written back only when withoutTabSelected changed its bytes, so other
// sheets stay as stored.
void WorkbookData::unselect(const QString& sheetName) {
    XmlNode* entry = sheetEntry(sheetName);
    XmlNode* rel = entry ? relById(relIdOf(*entry)) : nullptr;
    if (!rel || rel->attr(QStringLiteral("TargetMode")) == u"External" || !relTypeIs(*rel, u"worksheet"))
        return;
    const QString part = pkg->actualName(resolvePartName(workbookPart, rel->attr(QStringLiteral("Target"))));
    if (!pkg->has(part))
        return;
    const QByteArray markup = pkg->read(part);
    const QByteArray patched = withoutTabSelected(markup, part);
    if (patched != markup)
        pkg->write(part, patched);
}

Workbook::Workbook() : d(std::make_unique<Impl>()) {}
Workbook::~Workbook() = default;

// Reads the package skeleton in dependency order: content types, package rels to find the workbook
// part, the workbook, its relationship prefix, its rels, the sheet list and then styles. Each
// invalid piece throws damaged before the workbook is handed out.
static void loadStructure(WorkbookData& w) {
    Package& pkg = *w.pkg;
    if (!pkg.has(QStringLiteral("[Content_Types].xml")))
        throw damaged(QStringLiteral("缺少内容类型"));
    w.contentTypes = parseXml(pkg.read(QStringLiteral("[Content_Types].xml")), QStringLiteral("[Content_Types].xml"));
    if (w.contentTypes.localName() != u"Types")
        throw damaged(QStringLiteral("内容类型无效"));
    const XmlNode packageRels = parseXml(pkg.read(QStringLiteral("_rels/.rels")), QStringLiteral("_rels/.rels"));
    // The first non-external officeDocument relationship names the workbook part.
    for (const XmlNode& rel : packageRels.children)
        if (rel.kind == XmlNode::Element && relTypeIs(rel, u"officeDocument") &&
            rel.attr(QStringLiteral("TargetMode")) != u"External") {
            w.workbookPart = resolvePartName(QString(), rel.attr(QStringLiteral("Target")));
            break;
        }
    if (w.workbookPart.isEmpty())
        throw damaged(QStringLiteral("找不到工作簿部件"));
    w.workbookPart = pkg.actualName(w.workbookPart);
    w.workbook = parseXml(pkg.read(w.workbookPart), w.workbookPart);
    if (w.workbook.localName() != u"workbook")
        throw damaged(QStringLiteral("工作簿部件无效"));
    // If several declarations bind the relationships namespace, the last one found is used.
    for (const auto& a : w.workbook.attrs)
        if (a.first.startsWith(QStringLiteral("xmlns:")) && a.second.endsWith(QStringLiteral("/relationships")))
            w.relPrefix = a.first.mid(6);
    if (w.relPrefix.isEmpty()) {
        // Some writers declare the prefix on each sheet entry; new entries get it from the root.
        w.relPrefix = QStringLiteral("r");
        // Takes the first prefix not yet declared on the root: "r", then "rr", and so on.
        while (w.workbook.hasAttr(QStringLiteral("xmlns:") + w.relPrefix))
            w.relPrefix += u'r';
        // workbookDirty is not set here, so the declaration is written only if another edit
        // dirties the workbook.
        w.workbook.attrs.append({QStringLiteral("xmlns:") + w.relPrefix, ns::kRel});
    }
    w.relsPart = relsPartFor(w.workbookPart);
    w.rels = parseXml(pkg.read(w.relsPart), w.relsPart);
    if (w.rels.localName() != u"Relationships")
        throw damaged(QStringLiteral("关系部件无效"));
    // Called only for its check: a workbook without a sheets element is rejected when it is
    // opened.
    w.sheetsNode();
    for (XmlNode* rel : w.rels.elements(QStringLiteral("Relationship")))
        if (relTypeIs(*rel, u"styles") && rel->attr(QStringLiteral("TargetMode")) != u"External") {
            w.stylesPart = pkg.actualName(resolvePartName(w.workbookPart, rel->attr(QStringLiteral("Target"))));
            break;
        }
    // A styles relationship whose part is absent is treated like no styles part at all. stylesPart
    // is cleared so that prepareParts later adds a new part with its relationship and override.
    if (!w.stylesPart.isEmpty() && pkg.has(w.stylesPart)) {
        w.styles.load(parseXml(pkg.read(w.stylesPart), w.stylesPart));
    } else {
        w.stylesPart.clear();
        w.styles.createDefault();
        w.stylesCreated = true;
    }
}

std::unique_ptr<Workbook> Workbook::open(const QString& path) {
    requireRegularFile(path);
    std::unique_ptr<Workbook> book(new Workbook);
    book->d->path = path;
    // The .xls file is copied into the temporary folder and converted to xlsx in its "in"
    // subfolder. All edits happen on that copy, and the caller's file is only replaced when save
    // runs.
    if (isLegacyName(path)) {
        book->d->legacy = true;
        book->d->temp = conversionFolder();
        const QString input = book->d->temp->filePath(QStringLiteral("book.xls"));
        replaceFileContents(input, readFileBytes(path, kMaxReadBytes));
        book->d->workCopy =
            convertWithOffice(input, book->d->temp->filePath(QStringLiteral("in")), QStringLiteral("xlsx"),
                              book->d->temp->filePath(QStringLiteral("profile")), kReadingStage);
        book->d->pkg.emplace(Package::openFile(book->d->workCopy));
    } else {
        book->d->pkg.emplace(Package::openFile(path));
    }
    loadStructure(*book->d);
    return book;
}

// A non-.xls path gets the empty workbook written right away and then opened. For an .xls path,
// the empty workbook exists only in the temporary folder until save converts it to path.
std::unique_ptr<Workbook> Workbook::create(const QString& path) {
    if (!isLegacyName(path)) {
        createEmpty(path);
        return open(path);
    }
    std::unique_ptr<Workbook> book(new Workbook);
    book->d->path = path;
    book->d->legacy = true;
    book->d->temp = conversionFolder();
    book->d->workCopy = book->d->temp->filePath(QStringLiteral("book.xlsx"));
    replaceFileContents(book->d->workCopy, emptyWorkbookBytes());
    book->d->pkg.emplace(Package::openFile(book->d->workCopy));
    loadStructure(*book->d);
    return book;
}

// No path is recorded and legacy stays false.
std::unique_ptr<Workbook> Workbook::openBytes(const QByteArray& data) {
    std::unique_ptr<Workbook> book(new Workbook);
    book->d->pkg.emplace(Package::openBytes(data));
    loadStructure(*book->d);
    return book;
}

QStringList Workbook::sheetNames() const {
    QStringList names;
    for (XmlNode* s : d->sheetsNode()->elements(QStringLiteral("sheet")))
        names.append(s->attr(QStringLiteral("name")));
    return names;
}

// A sheet already loaded is returned again, so repeated calls share one object and its edits. An
// unknown name gives nullptr. A broken or external reference, or a relationship that is not a
// worksheet, throws.
Worksheet* Workbook::sheet(const QString& name) {
    for (const auto& s : d->loaded)
        if (s->d->name == name)
            return s.get();
    XmlNode* entry = d->sheetEntry(name);
    if (!entry)
        return nullptr;
    XmlNode* rel = d->relById(d->relIdOf(*entry));
    if (!rel || rel->attr(QStringLiteral("TargetMode")) == u"External")
        throw damaged(QStringLiteral("工作表“%1”的引用无效").arg(name));
    if (!relTypeIs(*rel, u"worksheet"))
        throw Error(QStringLiteral("“%1”不是工作表").arg(name));
    auto impl = std::make_unique<Worksheet::Impl>();
    impl->book = d.get();
    impl->name = name;
    impl->part = d->pkg->actualName(resolvePartName(d->workbookPart, rel->attr(QStringLiteral("Target"))));
    // Two entries that resolve to the same part are rejected, since prepareParts writes each
    // loaded sheet to its own part.
    for (const auto& other : d->loaded)
        if (other->d->part == impl->part)
            throw damaged(QStringLiteral("两个工作表共用一个部件"));
    if (d->pkg->hasWritten(impl->part)) {
        // A mark patched out of this sheet's markup earlier waits to be saved: that is the markup to edit.
        impl->source = utf8Markup(d->pkg->read(impl->part), impl->part);
        PartReader reader(impl->source);
        impl->parse(reader);
    } else if (!impl->openFromNote(*d->pkg)) {
        PartReader reader = d->pkg->openPart(impl->part);
        impl->parse(reader);
    }
    d->loaded.push_back(std::unique_ptr<Worksheet>(new Worksheet(std::move(impl))));
    return d->loaded.back().get();
}

bool isValidSheetName(const QString& name) {
    if (name.isEmpty() || name.size() > 31 || name.startsWith(u'\'') || name.endsWith(u'\''))
        return false;
    for (QChar c : name)
        if (QStringView(u":\\/?*[]").contains(c) || c.unicode() < 0x20)
            return false;
    return name.compare(QStringLiteral("History"), Qt::CaseInsensitive) != 0;
}

Worksheet* Workbook::addSheet(const QString& name) {
    if (!isValidSheetName(name))
        throw Error(QStringLiteral("工作表名称“%1”无效").arg(name));
    // Existing names are compared without case, so "sheet1" is refused when "Sheet1" exists.
    for (const QString& existing : sheetNames())
        if (existing.compare(name, Qt::CaseInsensitive) == 0)
            throw Error(QStringLiteral("工作簿中已有名为“%1”的工作表").arg(existing));
    QString part;
    // Chooses the first sheetN.xml the package does not hold yet.
    for (int n = 1;; ++n) {
        part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(n);
        if (!d->pkg->has(part))
            break;
    }
    // The new sheetId is one above the largest existing id. A non-numeric id reads as 0.
    int sheetId = 0;
    XmlNode* sheets = d->sheetsNode();
    for (XmlNode* s : sheets->elements(QStringLiteral("sheet")))
        sheetId = std::max(sheetId, s->attr(QStringLiteral("sheetId")).toInt());
    // A new sheet speaks the workbook's own dialect (transitional or strict).
    QString sheetType = ns::kRel + QStringLiteral("/worksheet");
    // Copies the Type of the first existing worksheet relationship. The transitional URI is used
    // only when there is none.
    for (XmlNode* rel : d->rels.elements(QStringLiteral("Relationship")))
        if (relTypeIs(*rel, u"worksheet")) {
            sheetType = rel->attr(QStringLiteral("Type"));
            break;
        }
    // The main namespace is the one the workbook root binds to its own prefix, or the default
    // namespace when the root has no prefix.
    const QString rootPrefix = d->workbook.prefix();
    QString mainNamespace =
        d->workbook.attr(rootPrefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + rootPrefix);
    if (mainNamespace.isEmpty())
        mainNamespace = ns::kMain;
    const QString relNamespace = d->workbook.attr(QStringLiteral("xmlns:") + d->relPrefix);
    // The relationship id and the entry's prefixed id attribute link the new sheet entry to its
    // part, and the content-type override registers the part.
    const QString id = d->addRelationship(sheetType, d->relativeTarget(part));
    XmlNode entry = sheets->makeSibling(QStringLiteral("sheet"));
    entry.attrs = {
        {QStringLiteral("name"), name}, {QStringLiteral("sheetId"), QString::number(sheetId + 1)}, {d->idAttr(), id}};
    sheets->children.push_back(entry);
    d->workbookDirty = true;
    d->setOverride(part, kWorksheetType);

    auto impl = std::make_unique<Worksheet::Impl>();
    impl->book = d.get();
    impl->name = name;
    impl->part = part;
    impl->createEmpty(mainNamespace, relNamespace.isEmpty() ? ns::kRel : relNamespace);
    // Reserve the name so a second new sheet gets another one.
    d->pkg->write(part, QByteArray());
    d->loaded.push_back(std::unique_ptr<Worksheet>(new Worksheet(std::move(impl))));
    return d->loaded.back().get();
}

// Removes any state other than visible from the sheet's entry. The entry then has no state
// attribute, which shows the sheet.
void Worksheet::show() {
    if (XmlNode* entry = d->book->sheetEntry(d->name);
        entry && entry->hasAttr(QStringLiteral("state")) && entry->attr(QStringLiteral("state")) != u"visible") {
        entry->removeAttr(QStringLiteral("state"));
        d->book->workbookDirty = true;
    }
}

// Makes this sheet the active tab. activeTab takes the sheet's position among the sheet entries,
// and a name not in the list leaves everything unchanged.
void Worksheet::activate() {
    WorkbookData& w = *d->book;
    XmlNode* sheets = w.sheetsNode();
    const auto entries = sheets->elements(QStringLiteral("sheet"));
    int index = 0;
    while (index < int(entries.size()) && entries[size_t(index)]->attr(QStringLiteral("name")) != d->name)
        ++index;
    if (index == int(entries.size()))
        return;
    XmlNode* views = w.workbook.child(QStringLiteral("bookViews"));
    // A missing bookViews element is created just before sheets.
    if (!views) {
        const auto at = std::find_if(w.workbook.children.begin(), w.workbook.children.end(), [](const XmlNode& n) {
            return n.kind == XmlNode::Element && n.localName() == u"sheets";
        });
        views = &*w.workbook.children.insert(at, w.workbook.makeSibling(QStringLiteral("bookViews")));
    }
    auto list = views->elements(QStringLiteral("workbookView"));
    XmlNode* view =
        list.empty() ? &views->children.emplace_back(views->makeSibling(QStringLiteral("workbookView"))) : list.front();
    const QString active = QString::number(index);
    if (view->attr(QStringLiteral("activeTab")) != active) {
        view->setAttr(QStringLiteral("activeTab"), active);
        w.workbookDirty = true;
    }
    // When the tab bar would start after this sheet, it is moved back so that it starts at this
    // sheet.
    if (view->hasAttr(QStringLiteral("firstSheet")) && view->attr(QStringLiteral("firstSheet")).toInt() > index) {
        view->setAttr(QStringLiteral("firstSheet"), active);
        w.workbookDirty = true;
    }
    // Another sheet still marked as selected would open grouped with this one, and edits would reach both; only
    // such a sheet is rewritten, and only that mark of it.
    for (int i = 0; i < int(entries.size()); ++i) {
        if (i == index)
            continue;
        const QString other = entries[size_t(i)]->attr(QStringLiteral("name"));
        const auto it =
            std::find_if(w.loaded.begin(), w.loaded.end(), [&](const auto& s) { return s->d->name == other; });
        // A loaded sheet drops its mark in its parsed state, and a sheet that was not loaded has
        // its mark patched in the package.
        if (it != w.loaded.end())
            (*it)->d->unselect();
        else
            w.unselect(other);
    }
}

// Clears a non-visible visibility on the first workbookView. Nothing changes when there is no
// bookViews element.
void Workbook::showWindow() {
    XmlNode* views = d->workbook.child(QStringLiteral("bookViews"));
    if (!views)
        return;
    auto list = views->elements(QStringLiteral("workbookView"));
    if (!list.empty() && list.front()->hasAttr(QStringLiteral("visibility")) &&
        list.front()->attr(QStringLiteral("visibility")) != u"visible") {
        list.front()->removeAttr(QStringLiteral("visibility"));
        d->workbookDirty = true;
    }
}

// Writes every changed part into the package in a set order. Sheets come first because preparing
// and writing them takes the shared styles, which may gain formats. Styles come next and may add a
// relationship and an override. The calculation chain may then remove one. The workbook, rels and
// content types are written last, after every step that can dirty them.
void Workbook::prepareParts() {
    Package& pkg = *d->pkg;
    bool droppedCells = false;
    for (const auto& s : d->loaded) {
        if (!s->d->dirty)
            continue;
        Worksheet::Impl* sheet = s->d.get();
        // Only sheets marked dirty are prepared and written. The others stay as stored.
        sheet->prepareSave(d->styles);
        // The sheet's markup goes into the file as it is made, never held whole.
        pkg.writeStreamed(sheet->part, [sheet, styles = &d->styles](PartSink& sink) {
            MarkupWriter out(sink);
            sheet->writeMarkup(out, *styles);
            out.finish();
        });
        droppedCells = droppedCells || sheet->droppedSourceCells;
    }
    if (d->styles.modified()) {
        if (d->stylesPart.isEmpty()) {
            // The new styles part is named styles.xml, or styles1.xml, styles2.xml and so on when
            // that name is taken.
            d->stylesPart = QStringLiteral("xl/styles.xml");
            for (int n = 1; pkg.has(d->stylesPart); ++n)
                d->stylesPart = QStringLiteral("xl/styles%1.xml").arg(n);
            d->addRelationship(ns::kRel + QStringLiteral("/styles"), d->relativeTarget(d->stylesPart));
            d->setOverride(d->stylesPart, kStylesType);
        }
        pkg.write(d->stylesPart, serializeXml(d->styles.root()));
    }
    // The calculation chain lists formula cells; once formulas we replaced are gone it would be wrong, and the
    // spreadsheet program rebuilds it when it is missing.
    if (droppedCells) {
        // Only the first calcChain relationship is removed, together with its part and its
        // content-type override.
        for (XmlNode* rel : d->rels.elements(QStringLiteral("Relationship"))) {
            if (!relTypeIs(*rel, u"calcChain"))
                continue;
            const QString part = resolvePartName(d->workbookPart, rel->attr(QStringLiteral("Target")));
            pkg.remove(part);
            d->removeOverride(part);
            const QString id = rel->attr(QStringLiteral("Id"));
            std::erase_if(d->rels.children, [&](const XmlNode& n) {
                return n.kind == XmlNode::Element && n.attr(QStringLiteral("Id")) == id;
            });
            d->relsDirty = true;
            break;
        }
    }
    if (d->workbookDirty)
        pkg.write(d->workbookPart, serializeXml(d->workbook));
    if (d->relsDirty)
        pkg.write(d->relsPart, serializeXml(d->rels));
    if (d->typesDirty)
        pkg.write(QStringLiteral("[Content_Types].xml"), serializeXml(d->contentTypes));
}

// The package is released after saving, so a second save throws. A legacy workbook is then
// converted from its working copy back to .xls at path.
void Workbook::save() {
    if (!d->pkg)
        throw Error(QStringLiteral("工作簿已保存"));
    prepareParts();
    d->pkg->save();
    d->pkg.reset();
    if (d->legacy)
        saveAsLegacy(d->workCopy, *d->temp, d->path);
}

// Also releases the package. The bytes are always the xlsx package, even for a workbook opened
// from .xls.
QByteArray Workbook::saveToBytes() {
    if (!d->pkg)
        throw Error(QStringLiteral("工作簿已保存"));
    prepareParts();
    QByteArray out = d->pkg->saveToBytes();
    d->pkg.reset();
    return out;
}

// Builds in memory a one-sheet package: content types, package rels, workbook.xml with Sheet1, its
// rels, an empty sheet, and a styles part from StyleSheet::createDefault.
QByteArray Workbook::emptyWorkbookBytes() {
    Package pkg = Package::createBytes();
    auto put = [&pkg](const QString& part, const QString& markup) {
        pkg.write(part, QByteArray(kXmlDeclaration) + markup.toUtf8());
    };
    // In each row, %2 becomes the relationships namespace, while %1 fills the Relationships root
    // with the package relationships namespace.
    auto relationships = [](const char* rows) {
        return (QStringLiteral("<Relationships xmlns=\"%1\">") + QString::fromUtf8(rows) +
                QStringLiteral("</Relationships>"))
            .arg(ns::kPackageRel, ns::kRel);
    };
    put(QStringLiteral("[Content_Types].xml"),
        QStringLiteral(
            "<Types xmlns=\"%1\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
            "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"%2\"/>"
            "<Override PartName=\"/xl/styles.xml\" ContentType=\"%3\"/>"
            "</Types>")
            .arg(ns::kContentTypes, kWorksheetType, kStylesType));
    put(QStringLiteral("_rels/.rels"),
        relationships("<Relationship Id=\"rId1\" Type=\"%2/officeDocument\" Target=\"xl/workbook.xml\"/>"));
    put(QStringLiteral("xl/workbook.xml"),
        QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\">"
                       "<bookViews><workbookView/></bookViews>"
                       "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                       "</workbook>")
            .arg(ns::kMain, ns::kRel));
    put(QStringLiteral("xl/_rels/workbook.xml.rels"),
        relationships("<Relationship Id=\"rId1\" Type=\"%2/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                      "<Relationship Id=\"rId2\" Type=\"%2/styles\" Target=\"styles.xml\"/>"));
    put(QStringLiteral("xl/worksheets/sheet1.xml"),
        QStringLiteral(
            "<worksheet xmlns=\"%1\" xmlns:r=\"%2\"><dimension ref=\"A1\"/>"
            "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
            "<sheetFormatPr defaultRowHeight=\"14.25\"/><sheetData/>"
            "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
            "</worksheet>")
            .arg(ns::kMain, ns::kRel));
    StyleSheet styles;
    styles.createDefault();
    pkg.write(QStringLiteral("xl/styles.xml"), serializeXml(styles.root()));
    return pkg.saveToBytes();
}

// For an .xls path the empty xlsx is written into a temporary folder and converted into path. The
// folder is deleted when temp goes out of scope.
void Workbook::createEmpty(const QString& path) {
    const QByteArray bytes = emptyWorkbookBytes();
    if (!isLegacyName(path)) {
        replaceFileContents(path, bytes);
        return;
    }
    const auto temp = conversionFolder();
    const QString input = temp->filePath(QStringLiteral("book.xlsx"));
    replaceFileContents(input, bytes);
    saveAsLegacy(input, *temp, path);
}

} // namespace spreadsheet
