/*
 * Drives the wizard's four item models with clicks and compares the engine's actions, the check
 * states, colours, texts and signals that follow. Trees installs version 1 of a small gallery once
 * for the suite; a test then reads version 2 against it with readVersion2 and puts a Wizard around
 * the controller. A click changes the controller's actions, and the relay passes the change on to
 * the other models. The language list and the target languages are shared by the whole process, so
 * the fixture sets them again around each test. The TreeItemFramework tests use bare items and
 * need no installation.
 */
#include "ApplicationState.h"
#include "CGalleryInstallation.h"
#include "CGalleryInstallationItem.h"
#include "CInstallationController.h"
#include "CZipHelper.h"
#include "ConfigurationWrapper.h"
#include "GalleryActionModel.h"
#include "GalleryItem.h"
#include "GalleryItemModel.h"
#include "IInstallationObserver.h"
#include "LanguageItem.h"
#include "LanguageItemModel.h"
#include "LanguageList.h"
#include "ModelController.h"
#include "TestEnvironment.h"
#include "TotalItemModel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QSignalSpy>
#include <boost/make_shared.hpp>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using LanguageXml::Language;

namespace {

const QString ExampleSource = QStringLiteral(MOSAIQ_EXAMPLES_DIR "/gallery-set/source");
const QString ExampleConfig = QStringLiteral(MOSAIQ_EXAMPLES_DIR "/gallery-set/config");

CAtlString wide(const QString& s)
{
    return CAtlString(s.toStdWString().c_str());
}

// Creates the parent folders and replaces an existing file. The result is true only if the file
// opened and the whole array was written; the QFile is closed when it goes out of scope.
bool put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Keeps the layout below from: a file from/a/b goes to to/a/b. The iterator lists files, so empty
// folders are not copied, and QFile::copy does not overwrite, so the target should start out
// empty.
void copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

// Removes what an earlier call left under the same name, so two callers that use one name share
// one folder and the later one wipes it.
QString fresh(const QString& name)
{
    const QString path = mosaiq::test::rootDir() + "/wizard/" + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// Five languages; Italian has no native name.
void useLanguageList()
{
    // The list is shared, so it is reset before reading and a repeated call starts from an empty
    // one.
    const auto list = ConfigurationWrapper::GetLanguageList();
    list->Reset();
    const QString file = mosaiq::test::rootDir() + "/languages.xml";
    // The names are UTF-8 bytes. The literal for Français is split after \xA7 because the next
    // letter, a, is a hex digit and would be taken into the escape. Italian lacks NativeName on
    // purpose, and Portuguese and Dutch have no pack in the galleries built below, so they should
    // not turn up in the tree.
    put(file,
        "<Languages>"
        "<Language Code=\"de\" ID=\"0407\" EnglishName=\"German\" NativeName=\"Deutsch\"/>"
        "<Language Code=\"es\" ID=\"0C0A\" EnglishName=\"Spanish\" NativeName=\"Espa\xC3\xB1ol\"/>"
        "<Language Code=\"fr\" ID=\"040C\" EnglishName=\"French\" NativeName=\"Fran\xC3\xA7"
        "ais\"/>"
        "<Language Code=\"it\" ID=\"0410\" EnglishName=\"Italian\"/>"
        "<Language Code=\"pt\" ID=\"0816\" EnglishName=\"Portuguese\" NativeName=\"Portugu\xC3\xAAs\"/>"
        "<Language Code=\"nl\" ID=\"0413\" EnglishName=\"Dutch\" NativeName=\"Nederlands\"/>"
        "</Languages>");
    // ASSERT leaves this function alone; the caller goes on after a failure here.
    ASSERT_TRUE(list->Read(COrvanFilePath(wide(file))));
}

// One category of a generated gallery_categories.xml. strings lists the text versions by language,
// as in "en:1;de:2", size is a decimal number of bytes, and packs holds the language codes for
// which a pack is offered.
struct Category {
    const char* id;
    const char* title;
    const char* version;
    const char* file;
    const char* strings;
    const char* size;
    QStringList packs;
};

// Builds the categories file from the table. Values go in unescaped, so they must hold no markup
// characters. The file "maps" gets the ending .gallery, while other names stay bare: "shapes" thus
// names the folder that the suite unpacks.
QByteArray categoriesXml(const std::vector<Category>& categories)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<gallery id=\"7d3c5a1e-2b9f-4c60-8e41-5a0f9b2d6c13\"><categories>";
    for (const Category& c : categories) {
        xml += QByteArray("<category id=\"") + c.id + "\" version=\"" + c.version + "\" size=\"" + c.size
            + "\" count=\"3\"><title>";
        // An empty title leaves out the string element altogether, which makes a category without
        // any title and not one with an empty title.
        if (*c.title)
            xml += QByteArray("<string language=\"en\">") + c.title + "</string>";
        xml += QByteArray("</title><files><file id=\"http://orvan.example/galleries/mosaiq-example/") + c.file
            + "\" version=\"" + c.version + "\" strings=\"" + c.strings + "\">" + c.file
            + (QByteArray(c.file) == "maps" ? ".gallery" : "") + "</file></files><strings>";
        for (const QString& p : c.packs)
            xml += "<pack language=\"" + p.toUtf8() + "\">pack-" + p.toUtf8() + ".zip</pack>";
        xml += "</strings></category>";
    }
    return xml + "</categories></gallery>\n";
}

const char MapsId[] = "4b8e2d70-93c1-4f5a-a6d2-0e7c3f19b845";
const char ShapesId[] = "c2a91f36-5e04-4d7b-b8f3-61d0a4e7c259";

// Starts from the example set's configuration and replaces its destination and locales, so a test
// writes to its own folder. A failed read is reported but still returns the object, since ASSERT
// cannot be used in a function with a result.
boost::shared_ptr<ConfigurationWrapper> configuration(const QString& destination, const QStringList& locales)
{
    auto c = boost::make_shared<ConfigurationWrapper>();
    EXPECT_TRUE(c->ReadFromDir(COrvanDirectoryPath(wide(ExampleConfig))));
    c->SetDestination(COrvanDirectoryPath(wide(destination)));
    CAtlArray<CAtlString> list;
    for (const QString& code : locales)
        list.Add(wide(code));
    c->SetLocaleList(list);
    return c;
}

// Stands in for the user. Each of the three questions has a number, 7, 8 or 9; asked keeps them in
// the order they came, and a question is agreed to unless its number is in refuse. The started,
// finished and failed notices are ignored.
class Answers : public IInstallationObserver {
public:
    void OnReadStarted(CGalleryInstallation*) override { }
    void OnReadFinished(CGalleryInstallation*) override { }
    void OnReadFailed(CGalleryInstallation*) override { }
    void OnRunStarted(CGalleryInstallation*) override { }
    void OnRunFinished(CGalleryInstallation*) override { }
    void OnRunCanceled(CGalleryInstallation*) override { }
    void OnRunFailed(CGalleryInstallation*) override { }
    bool CategoriesWillBeUpdated() override { return ask(7); }
    bool LanguagesWillBeRemoved() override { return ask(8); }
    bool TooManyLanguages() override { return ask(9); }

    std::vector<int> asked;
    std::set<int> refuse;

private:
    bool ask(int question)
    {
        asked.push_back(question);
        return refuse.count(question) == 0;
    }
};

QString text(const CAtlString& s)
{
    return QString::fromWCharArray(s.GetString());
}

// The wizard's four models over one state, each watched by a fatal tester,
// relayed in the main window's order.
struct Wizard {
    // The order matters. The source flag is set before the trees are filled, because update rows
    // are made only with a source; the models join the relay in the order in which they are to be
    // told of a change; and the testers are attached before PopulateTree, so that they watch the
    // filling as well. A tester in Fatal mode ends the program at the first broken model rule.
    explicit Wizard(boost::shared_ptr<CInstallationController> controller, bool sourceAvailable = true)
        : state(boost::make_shared<ApplicationState>(ConfigurationWrapper::GetLanguageList(), controller))
    {
        state->sourceAvailable = sourceAvailable;
        state->FillBrushes(QColor(Qt::white));
        categories = new GalleryItemModel(state);
        languages = new LanguageItemModel(state);
        summary = new GalleryActionModel(state);
        totals = new TotalItemModel(state);
        relay.AddModel(categories);
        relay.AddModel(languages);
        relay.AddModel(summary);
        relay.AddModel(totals);
        for (QAbstractItemModel* m : { (QAbstractItemModel*)categories, (QAbstractItemModel*)languages,
                 (QAbstractItemModel*)summary, (QAbstractItemModel*)totals })
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                m, QAbstractItemModelTester::FailureReportingMode::Fatal));
        categories->PopulateTree();
        languages->PopulateTree();
        summary->PopulateTree();
        totals->Refresh();
    }

    QModelIndex group() const { return categories->index(0, 0); }
    // Column 0 holds the title with its check box, column 1 the size.
    QModelIndex category(int row, int column = 0) const { return categories->index(row, column, group()); }
    // The update row is the first child of its category, so this is meaningful just for a category
    // that has an update and was read with a source.
    QModelIndex updateRow(int row) const { return categories->index(0, 0, category(row)); }
    // A language row by its text below "Installed" (0) or "Available" (2).
    QModelIndex language(int groupRow, const QString& shown) const
    {
        // Rows are found by the text shown now, so the names passed in must match the current
        // choice of native or English names and include the "* " of a language with updated texts.
        // An unknown text gives an invalid index.
        const QModelIndex parent = languages->index(groupRow, 0);
        for (int r = 0; r < languages->rowCount(parent); ++r)
            if (languages->index(r, 0, parent).data().toString() == shown)
                return languages->index(r, 0, parent);
        return QModelIndex();
    }
    QStringList rows(const QAbstractItemModel* model, const QModelIndex& parent) const
    {
        QStringList out;
        for (int r = 0; r < model->rowCount(parent); ++r)
            out << model->index(r, 0, parent).data().toString();
        return out;
    }
    // The summary has three top rows: Content, an empty spacer and Languages. Hence group 0 here
    // and group 2 for the language changes.
    QStringList content() const { return rows(summary, summary->index(0, 0)); }
    QStringList languageChanges() const { return rows(summary, summary->index(2, 0)); }
    // The totals table has the captions in column 0 and the formatted sizes in column 1, with
    // additions in row 0 and removals in row 1.
    QString toAdd() const { return totals->index(0, 1).data().toString(); }
    QString toRemove() const { return totals->index(1, 1).data().toString(); }
    int check(const QModelIndex& index) const { return index.data(Qt::CheckStateRole).toInt(); }
    QBrush brush(const QModelIndex& index) const { return index.data(Qt::BackgroundRole).value<QBrush>(); }

    boost::shared_ptr<ApplicationState> state;
    ModelController relay;
    GalleryItemModel* categories;
    LanguageItemModel* languages;
    GalleryActionModel* summary;
    TotalItemModel* totals;
    // Declared last and so destroyed first, before the relay and the state.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

// Uses the engine's own formatting, so the tests compare amounts and do not depend on how a size
// is written.
QString size(uint64_t bytes)
{
    return text(CGalleryInstallation::GetSizeString(bytes));
}

// Version 1 of a two-category gallery with German installed, then version
// 2 read: Maps updated, Shapes' German texts updated, Extra new.
class Trees : public ::testing::Test {
protected:
    // Installs version 1 once, as this is the slow part, and the tests then read the result. An
    // ASSERT that fails here leaves s_installed false, and SetUp then fails each test instead of
    // letting it run on a half-made gallery.
    static void SetUpTestSuite()
    {
        useLanguageList();
        s_destination = mosaiq::test::systemRootDir() + "/opt/wizard-example";
        QDir(s_destination).removeRecursively();
        const QString source = fresh("v1");
        copyFolder(ExampleSource, source);
        // The shapes collection, as a folder, records German texts of version 1.
        ASSERT_TRUE(CZipHelper::UnzipToFolder(COrvanFilePath(wide(source + "/shapes.gallery")),
            COrvanDirectoryPath(wide(source + "/shapes")),
            CZipHelper::UnpackLimits { uint64_t(1) << 30, 10000 }));
        // With the packed file gone, the unpacked folder is what the name "shapes" in the
        // categories file leads to.
        QFile::remove(source + "/shapes.gallery");
        QFile manifest(source + "/shapes/imsmanifest.xml");
        manifest.open(QIODevice::ReadOnly);
        QByteArray xml = manifest.readAll();
        manifest.close();
        // Adds a German version 1 beside the English one. With it the installed Shapes has German
        // texts that are older than the version 2 offered by readVersion2, which is what makes
        // German count as updated there.
        xml.replace("<lom:string language=\"en\">1</lom:string>",
            "<lom:string language=\"en\">1</lom:string><lom:string language=\"de\">1</lom:string>");
        put(source + "/shapes/imsmanifest.xml", xml);
        // Both categories offer English and German texts of version 1. The French and Spanish
        // packs are on offer but not installed, as the locale list below names German alone.
        put(source + "/gallery_categories.xml",
            categoriesXml({ { MapsId, "Maps", "1", "maps", "en:1;de:1", "6146", { "de", "fr" } },
                { ShapesId, "Shapes", "1", "shapes", "en:1;de:1", "16536", { "de", "es" } } }));
        CInstallationController controller;
        controller.m_pConfiguration = configuration(s_destination, { "de" });
        controller.m_strSource = wide(source);
        s_installed = controller.RunInstallAll(nullptr);
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_installed);
        // Read again for each test, since the list is shared and a test could have left it
        // changed.
        useLanguageList();
    }
    // The target languages are held statically by the item class, so they are emptied here and do
    // not reach the tests of other fixtures.
    void TearDown() override { CGalleryInstallationItem::SetTargetLanguageList(CAtlArray<CAtlString>()); }

    boost::shared_ptr<CInstallationController> readVersion2(const char* extraTitle = "Extra")
    {
        const QString v2 = fresh("v2");
        // Against the installed version 1, Maps goes from 1 to 2 with its texts and its size from
        // 6146 to 7000; Shapes stays at 1 while its German texts go to 2; the third category is
        // new with 5000 bytes. The folder holds this one file, which is enough because the tests
        // read version 2 and do not install it.
        put(v2 + "/gallery_categories.xml",
            categoriesXml({ { MapsId, "Maps", "2", "maps", "en:2;de:2", "7000", { "de", "fr", "it" } },
                { ShapesId, "Shapes", "1", "shapes", "en:1;de:2", "16536", { "de", "es" } },
                { "extra-category", extraTitle, "1", "extra", "en:1", "5000", { "it" } } }));
        auto controller = boost::make_shared<CInstallationController>();
        controller->m_pConfiguration = configuration(s_destination, { "de" });
        // As a configuration read from the preferences does.
        CGalleryInstallationItem::SetTargetLanguageList(controller->m_pConfiguration->GetLocaleList());
        // answers is a member of the fixture and so outlives the controllers, which the test
        // bodies hold in local variables.
        controller->AddInstallationObserver(&answers);
        EXPECT_TRUE(controller->ReadGalleryState(
            COrvanDirectoryPath(wide(s_destination)), wide(v2), nullptr, false, true));
        // Three is the union of the installed and offered categories. The check for a null
        // installation turns a failed read into a failed comparison and not a crash.
        EXPECT_EQ(controller->GetInstallation() ? controller->GetInstallation()->GetCount() : 0u, 3u);
        return controller;
    }
    static int action(const boost::shared_ptr<CInstallationController>& c, int row)
    {
        return c->GetInstallation()->GetAt(row)->GetAction();
    }

    static QString s_destination;
    static bool s_installed;
    Answers answers;
};

QString Trees::s_destination;
bool Trees::s_installed = false;

} // namespace

// A tristate box goes unchecked, partly checked, checked and back to unchecked; a plain one skips
// the middle state, though it can leave it towards checked. The value 3 is treated like checked
// and leads to unchecked.
TEST(TreeItemFramework, NextStateAndCheckStateTables)
{
    const struct {
        Qt::CheckState from;
        bool tri;
        Qt::CheckState to;
    } next[] = {
        { Qt::Unchecked, false, Qt::Checked },
        { Qt::Unchecked, true, Qt::PartiallyChecked },
        { Qt::PartiallyChecked, false, Qt::Checked },
        { Qt::PartiallyChecked, true, Qt::Checked },
        { Qt::Checked, false, Qt::Unchecked },
        { Qt::Checked, true, Qt::Unchecked },
        // Out of the named states, still in the type's range.
        { Qt::CheckState(3), false, Qt::Unchecked },
    };
    for (const auto& c : next)
        EXPECT_EQ(TreeItem::GetNextState(c.from, c.tri), c.to) << c.from << " " << c.tri;

    // Conversion writes the state even when it reports failure: 3 is refused but stored as 3, and
    // text or an empty variant leaves 0. state starts as partly checked, so a missing write would
    // show in those rows.
    const struct {
        QVariant value;
        bool valid;
        int state;
    } convert[] = {
        { 0, true, 0 },
        { 1, true, 1 },
        { 2, true, 2 },
        { 3, false, 3 },
        { QStringLiteral("x"), false, 0 },
        { QVariant(), false, 0 },
    };
    for (const auto& c : convert) {
        Qt::CheckState state = Qt::PartiallyChecked;
        EXPECT_EQ(TreeItem::ConvertVariantToState(c.value, state), c.valid)
            << c.value.toString().toStdString();
        EXPECT_EQ(int(state), c.state) << c.value.toString().toStdString();
    }
}

// The null child is not counted: one child of the adopter and two from the donor make 3. The
// donor's children follow in their old order, so donor[1] ends up as adopter[2], and adopting from
// null changes nothing.
TEST(TreeItemFramework, AdoptChildrenRenumbersAndLeavesTheDonorEmpty)
{
    TreeItem adopter;
    TreeItem donor;
    adopter.AddChild(new TreeItem);
    adopter.AddChild(nullptr);
    donor.AddChild(new TreeItem);
    donor.AddChild(new TreeItem);
    TreeItem* moved = donor[1];
    adopter.AdoptChildren(&donor);
    adopter.AdoptChildren(nullptr);
    EXPECT_EQ(donor.GetChildCount(), 0);
    ASSERT_EQ(adopter.GetChildCount(), 3);
    EXPECT_EQ(adopter[2], moved);
    // Each child must know its new row and parent, because the model's index and parent functions
    // are built on both.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(adopter[row]->GetRow(), row);
        EXPECT_EQ(adopter[row]->GetParent(), &adopter);
    }
    // An index past the end gives null.
    EXPECT_EQ(adopter[3], nullptr);
}

// A bare model: index rules, column-1 rows, header, and the announcements.
class BareModel : public TreeItemModel {
public:
    // Builds two top rows with the texts 0 and 1, each with two empty children. The tree is filled
    // in the constructor, before a view or tester can be connected, so no insert signals are
    // needed.
    BareModel()
    {
        m_pRoot->SetColumnCount(2);
        for (int i = 0; i < 2; ++i) {
            auto* top = new TreeItem;
            top->SetColumnCount(2);
            top->SetData(0, Qt::DisplayRole, QString::number(i));
            for (int j = 0; j < 2; ++j)
                top->AddChild(new TreeItem);
            m_pRoot->AddChild(top);
        }
    }
};

TEST(TreeItemFramework, IndexRulesAndAnnouncements)
{
    BareModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QModelIndex top = model.index(1, 0);
    const struct {
        const char* name;
        int row;
        int column;
        QModelIndex parent;
        bool valid;
    } cases[] = {
        { "row -1", -1, 0, QModelIndex(), false },
        { "past the end", 2, 0, QModelIndex(), false },
        { "column -1", 0, -1, QModelIndex(), false },
        { "child", 1, 0, top, true },
        { "child past the end", 2, 0, top, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(model.index(c.row, c.column, c.parent).isValid(), c.valid) << c.name;
    EXPECT_EQ(model.rowCount(top), 2);
    // By Qt's convention children hang below column 0, so the same row asked through column 1 has
    // none.
    EXPECT_EQ(model.rowCount(model.index(1, 1)), 0);
    EXPECT_FALSE(model.hasChildren(model.index(1, 1)));
    EXPECT_EQ(model.parent(model.index(0, 0, top)), top);
    EXPECT_FALSE(model.parent(top).isValid());
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_EQ(model.flags(top), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_FALSE(model.data(QModelIndex()).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(1, Qt::Vertical, Qt::CheckStateRole).isValid());

    // Whole tree depth first, then the ancestors of a child.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Three announcements are expected: the two top rows as one range from (0, 0) to (1, 1), then
    // the children of row 0, then those of row 1. That is why changed[2] ends at a child of top,
    // which is row 1.
    model.UpdateChildren(QModelIndex());
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed[0][1].toModelIndex(), model.index(1, 1));
    EXPECT_EQ(changed[2][1].toModelIndex(), model.index(1, 1, top));
    // The spy keeps adding up, so it is emptied before the next count.
    changed.clear();
    // A child has one ancestor that can be shown, its top row, so a single announcement comes; the
    // invisible root is not announced.
    model.UpdateParent(model.index(0, 0, top));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), top);
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
}

// Each case clicks its way through a newly read version 2 and then checks the engine and the
// models against one table row. At the start Maps and Shapes are checked as installed and Extra is
// not, which makes the group partly checked. The numbers in checks are Qt check states: 0
// unchecked, 1 partly checked, 2 checked.
TEST_F(Trees, CategoryClicks)
{
    // The engine's action values that occur in these cases, named so that the table can be read.
    enum { None = 0, Install = 1, Update = 3, Uninstall = 4 };
    enum { Maps = 0, Shapes = 1, Extra = 2 };
    struct Case {
        const char* name;
        std::function<void(Wizard&)> clicks;
        std::vector<int> actions;
        std::vector<int> checks; // group, Maps, Shapes, Extra, Maps' update row
        QStringList content;
        uint64_t toAdd;
        uint64_t toRemove;
        // Every staying category updated: the updated German texts go too.
        QStringList languages = { "No changes" };
    };
    // Amounts use the sizes listed by version 2, so removing Maps counts 7000 and not the
    // installed 6146. An update adds nothing to either total. The group shows checked when its
    // three categories are, even with Maps' update row unchecked. Two clicks on the group first
    // add Extra and then uncheck everything: the installed categories become removals, while Extra
    // was not installed and just returns to no action.
    const Case cases[] = {
        { "unchecking an installed category removes it",
            [](Wizard& w) { w.categories->OnCategoryActivated(w.category(Shapes)); },
            { None, Uninstall, None }, { 1, 2, 0, 0, 0 }, { "Remove Shapes" }, 0, 16536 },
        { "checking a new one adds it, a click in the size column too",
            [](Wizard& w) { w.categories->OnCategoryActivated(w.category(Extra, 1)); },
            { None, None, Install }, { 2, 2, 2, 2, 0 }, { "Add Extra" }, 5000, 0 },
        { "the update row updates, totals unchanged",
            [](Wizard& w) { w.categories->OnCategoryActivated(w.updateRow(Maps)); }, { Update, None, None },
            { 1, 2, 2, 0, 2 }, { "Update Maps" }, 0, 0 },
        { "the update row twice takes it back",
            [](Wizard& w) {
                w.categories->OnCategoryActivated(w.updateRow(Maps));
                w.categories->OnCategoryActivated(w.updateRow(Maps));
            },
            { None, None, None }, { 1, 2, 2, 0, 0 }, { "No changes" }, 0, 0 },
        { "the group from partly checked checks all",
            [](Wizard& w) {
                w.categories->OnCategoryActivated(w.category(Shapes));
                w.categories->OnCategoryActivated(w.group());
            },
            { None, None, Install }, { 2, 2, 2, 2, 0 }, { "Add Extra" }, 5000, 0 },
        { "the group from checked unchecks all, the removal in engine order",
            [](Wizard& w) {
                w.categories->OnCategoryActivated(w.group());
                w.categories->OnCategoryActivated(w.group());
            },
            { Uninstall, Uninstall, None }, { 0, 0, 0, 0, 0 }, { "Remove Maps", "Remove Shapes" }, 0,
            7000 + 16536 },
        { "updates before additions before removals",
            [](Wizard& w) {
                w.categories->OnCategoryActivated(w.category(Shapes));
                w.categories->OnCategoryActivated(w.category(Extra));
                w.categories->OnCategoryActivated(w.updateRow(Maps));
            },
            { Update, Uninstall, Install }, { 1, 2, 0, 2, 2 },
            { "Update Maps", "Add Extra", "Remove Shapes" }, 5000, 16536, { "Update Deutsch" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller and new models for each case, so clicks do not carry over from the one
        // before.
        Wizard w(readVersion2());
        c.clicks(w);
        const auto controller = w.state->controller;
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(action(controller, row), c.actions[row]) << row;
        EXPECT_EQ(w.check(w.group()), c.checks[0]);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(w.check(w.category(row)), c.checks[row + 1]) << row;
        EXPECT_EQ(w.check(w.updateRow(Maps)), c.checks[4]);
        // Colours follow the actions.
        EXPECT_EQ(w.brush(w.category(Shapes)),
            c.actions[Shapes] == Uninstall ? w.state->removedBrush : w.state->normalBrush);
        EXPECT_EQ(w.brush(w.category(Extra)),
            c.actions[Extra] == Install ? w.state->addedBrush : w.state->normalBrush);
        EXPECT_EQ(w.brush(w.category(Maps)),
            c.actions[Maps] == Uninstall ? w.state->removedBrush : w.state->normalBrush);
        EXPECT_EQ(w.brush(w.updateRow(Maps)),
            c.actions[Maps] == Update ? w.state->updatedBrush : w.state->normalBrush);
        EXPECT_EQ(w.content(), c.content);
        EXPECT_EQ(w.languageChanges(), c.languages);
        EXPECT_EQ(w.toAdd(), size(c.toAdd));
        EXPECT_EQ(w.toRemove(), size(c.toRemove));
        // None of these clicks endangers a chosen language pack, so the user is asked nothing.
        EXPECT_TRUE(answers.asked.empty());
    }
}

TEST_F(Trees, CategoryRowsShowTitlesSizesAndUpdates)
{
    Wizard w(readVersion2());
    EXPECT_EQ(w.group().data().toString(), QStringLiteral("All Categories"));
    // 75 is the value of QFont::Bold in Qt 5.
    EXPECT_EQ(w.group().data(Qt::FontRole).value<QFont>().weight(), 75);
    EXPECT_FALSE(w.group().data(Qt::DecorationRole).value<QIcon>().availableSizes().isEmpty());
    EXPECT_EQ(w.rows(w.categories, w.group()), QStringList({ "Maps", "Shapes", "Extra" }));
    EXPECT_EQ(w.category(2, 1).data().toString(), size(5000));
    EXPECT_EQ(w.category(2, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));
    EXPECT_EQ(w.updateRow(0).data().toString(), QStringLiteral("Updates to Maps"));
    // Column 1 of the update row shows the offered version, here 2, where a category shows its
    // size.
    EXPECT_EQ(w.categories->index(0, 1, w.category(0)).data().toString(), QStringLiteral("2"));
    // Only Maps has an update of its own.
    EXPECT_EQ(w.categories->rowCount(w.category(1)), 0);
    EXPECT_EQ(w.categories->rowCount(w.category(2)), 0);
    // Without this flag Qt's views do not toggle the box by themselves; the state changes through
    // OnCategoryActivated, which can also refuse.
    EXPECT_FALSE(w.category(0).flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(w.group().flags() & Qt::ItemIsTristate);
    // Totals table.
    EXPECT_EQ(w.rows(w.totals, QModelIndex()), QStringList({ "Total to add:", "Total to remove:" }));
    EXPECT_EQ(w.totals->index(1, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));
    // Clear takes away the categories but keeps the group row itself.
    w.categories->Clear();
    EXPECT_EQ(w.categories->rowCount(), 1);
    EXPECT_EQ(w.categories->rowCount(w.group()), 0);
}

// One click on Maps has to reach the views in a fixed order. The category model first announces
// the clicked row, then its update row, then the group; after it the language, summary and totals
// models follow in the order in which Wizard added them to the relay, and the window is told last,
// when all four are up to date.
TEST_F(Trees, ClickAnnouncesRowSubtreeAncestorsThenRelaysInOrder)
{
    Wizard w(readVersion2());
    QSignalSpy changed(w.categories, &QAbstractItemModel::dataChanged);
    std::vector<std::string> order;
    for (QAbstractItemModel* m : { (QAbstractItemModel*)w.categories, (QAbstractItemModel*)w.languages,
             (QAbstractItemModel*)w.summary, (QAbstractItemModel*)w.totals }) {
        QObject::connect(m, &QAbstractItemModel::modelReset,
            [&order, m] { order.push_back(m->metaObject()->className()); });
        // Several dataChanged signals in a row from one model are recorded once, so order lists
        // whose turn it was and not how many signals each model sent.
        QObject::connect(m, &QAbstractItemModel::dataChanged, [&order, m] {
            if (order.empty() || order.back() != m->metaObject()->className())
                order.push_back(m->metaObject()->className());
        });
    }
    QObject::connect(&w.relay, &ModelController::DataSourceChanged, [&order] { order.push_back("window"); });
    w.categories->OnCategoryActivated(w.category(0));
    ASSERT_GE(changed.count(), 3);
    // The row itself, both columns.
    EXPECT_EQ(changed[0][0].toModelIndex(), w.category(0));
    EXPECT_EQ(changed[0][1].toModelIndex(), w.category(0, 1));
    // Its update row below.
    EXPECT_EQ(changed[1][0].toModelIndex(), w.updateRow(0));
    // The group above.
    EXPECT_EQ(changed.last()[0].toModelIndex(), w.group());
    EXPECT_EQ(order,
        std::vector<std::string>(
            { "GalleryItemModel", "LanguageItemModel", "GalleryActionModel", "TotalItemModel", "window" }));
}

// A pack shows under Available if a category offers it and it is not installed: French, Italian
// and Spanish here, while German is installed. English and German have no check box, so they
// cannot be unchecked.
TEST_F(Trees, LanguageTreeRows)
{
    Wizard w(readVersion2());
    EXPECT_EQ(w.rows(w.languages, QModelIndex()), QStringList({ "Installed", "", "Available" }));
    EXPECT_EQ(w.languages->index(0, 0).data(Qt::FontRole).value<QFont>().weight(), 75);
    // German has updated texts in Shapes.
    EXPECT_EQ(w.rows(w.languages, w.languages->index(0, 0)),
        QStringList({ "Update all language packs", "English", "* Deutsch" }));
    // Sorted by the name shown; Italian appears under its English name because it has no native
    // one.
    EXPECT_EQ(w.rows(w.languages, w.languages->index(2, 0)),
        QStringList({ "Espa\u00f1ol", "Fran\u00e7ais", "Italian" }));
    const QModelIndex english = w.language(0, "English");
    EXPECT_FALSE(english.data(Qt::CheckStateRole).isValid());
    EXPECT_FALSE(w.language(0, "* Deutsch").data(Qt::CheckStateRole).isValid());
    EXPECT_EQ(w.language(2, "Italian").data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // UserRole + 1 carries the language code, which stays the same whatever name is displayed.
    EXPECT_EQ(w.language(2, "Italian").data(Qt::UserRole + 1).toString(), QStringLiteral("it"));
    QSignalSpy relayed(&w.relay, &ModelController::DataSourceChanged);
    // English, the Installed heading and the empty spacer row do nothing when clicked, so the
    // relay stays silent.
    for (const QModelIndex& idle : { english, w.languages->index(0, 0), w.languages->index(1, 0) })
        w.languages->OnLanguageActivated(idle);
    EXPECT_EQ(relayed.count(), 0);
    w.state->showNativeNames = false;
    // The switch of names changes the texts and leaves the rows in place: Spanish stays ahead of
    // French, although sorting by the English names would put French first.
    w.languages->RefreshViews();
    EXPECT_EQ(w.rows(w.languages, w.languages->index(2, 0)), QStringList({ "Spanish", "French", "Italian" }));
}

// Question 7 comes up when a click would make every category updated, 9 when too many packs are
// chosen. It shows in the actions as well: French makes both Maps and Shapes updates, but Content
// lists Maps alone, because Shapes has no new version of its own.
TEST_F(Trees, LanguageClicks)
{
    enum { None = 0, Update = 3 };
    struct Case {
        const char* name;
        std::set<int> refuse;
        std::function<void(Wizard&)> clicks;
        std::vector<int> asked;
        std::vector<int> actions;
        QStringList languageChanges;
        QStringList content;
        int changes; // relayed announcements
    };
    // Once 7 is agreed to, further packs do not ask it again, so the three-pack cases expect 7 and
    // then 9. The third pack is the one that raises 9; declined, it leaves the first two in place
    // and two changes relayed. Unchecking French or the update-all row frees Shapes again, while
    // Maps stays an update. Added packs are listed by name and not in the order of the clicks.
    const Case cases[] = {
        { "a pack that needs every category updated, declined", { 7 },
            [](Wizard& w) { w.languages->OnLanguageActivated(w.language(2, "Fran\u00e7ais")); }, { 7 },
            { None, None, None }, { "No changes" }, { "No changes" }, 0 },
        { "accepted: listed as added after the updated texts; forced updates not under Content", {},
            [](Wizard& w) { w.languages->OnLanguageActivated(w.language(2, "Fran\u00e7ais")); }, { 7 },
            { Update, Update, None }, { "Update Deutsch", "Add Fran\u00e7ais" }, { "Update Maps" }, 1 },
        { "unchecking it again takes the forced update back", {},
            [](Wizard& w) {
                w.languages->OnLanguageActivated(w.language(2, "Fran\u00e7ais"));
                w.languages->OnLanguageActivated(w.language(2, "Fran\u00e7ais"));
            },
            { 7 }, { Update, None, None }, { "No changes" }, { "Update Maps" }, 2 },
        { "too many packs, declined", { 9 },
            [](Wizard& w) {
                w.languages->OnLanguageActivated(w.language(2, "Fran\u00e7ais"));
                w.languages->OnLanguageActivated(w.language(2, "Italian"));
                w.languages->OnLanguageActivated(w.language(2, "Espa\u00f1ol"));
            },
            { 7, 9 }, { Update, Update, None }, { "Update Deutsch", "Add Fran\u00e7ais", "Add Italian" },
            { "Update Maps" }, 2 },
        { "too many packs, accepted", {},
            [](Wizard& w) {
                w.languages->OnLanguageActivated(w.language(2, "Fran\u00e7ais"));
                w.languages->OnLanguageActivated(w.language(2, "Italian"));
                w.languages->OnLanguageActivated(w.language(2, "Espa\u00f1ol"));
            },
            { 7, 9 }, { Update, Update, None },
            { "Update Deutsch", "Add Espa\u00f1ol", "Add Fran\u00e7ais", "Add Italian" }, { "Update Maps" },
            3 },
        { "update all on", {},
            [](Wizard& w) { w.languages->OnLanguageActivated(w.language(0, "Update all language packs")); },
            { 7 }, { Update, Update, None }, { "Update Deutsch" }, { "Update Maps" }, 1 },
        { "update all on and off", {},
            [](Wizard& w) {
                w.languages->OnLanguageActivated(w.language(0, "Update all language packs"));
                w.languages->OnLanguageActivated(w.language(0, "Update all language packs"));
            },
            { 7 }, { Update, None, None }, { "No changes" }, { "Update Maps" }, 2 },
        { "update all declined", { 7 },
            [](Wizard& w) { w.languages->OnLanguageActivated(w.language(0, "Update all language packs")); },
            { 7 }, { None, None, None }, { "No changes" }, { "No changes" }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // answers is shared by all the cases, so the questions are emptied and the refusals set
        // before the clicks.
        answers.asked.clear();
        answers.refuse = c.refuse;
        Wizard w(readVersion2());
        // Connected after the trees are filled, so the spies count just what the clicks cause.
        QSignalSpy relayed(&w.relay, &ModelController::DataSourceChanged);
        QSignalSpy changed(w.languages, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(w.categories, &QAbstractItemModel::modelReset);
        c.clicks(w);
        EXPECT_EQ(answers.asked, c.asked);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(action(w.state->controller, row), c.actions[row]) << row;
        EXPECT_EQ(w.languageChanges(), c.languageChanges);
        EXPECT_EQ(w.content(), c.content);
        EXPECT_EQ(relayed.count(), c.changes);
        // An accepted language click can change the category actions, so the category model is
        // reset once for each relayed change.
        EXPECT_EQ(resets.count(), c.changes);
        // A declined question must leave the language rows untouched, without even a repaint.
        if (c.changes == 0) {
            EXPECT_EQ(changed.count(), 0);
        }
        // Checked packs are green, the update-all row blue while on.
        for (const char* name : { "Fran\u00e7ais", "Italian", "Espa\u00f1ol" }) {
            const QModelIndex row = w.language(2, QString::fromUtf8(name));
            // Whether a pack should be checked is read from the expected summary, so the tree and
            // the summary are held to the same answer.
            const bool added = c.languageChanges.contains("Add " + QString::fromUtf8(name));
            EXPECT_EQ(w.check(row), added ? 2 : 0) << name;
            EXPECT_EQ(w.brush(row), added ? w.state->addedBrush : w.state->normalBrush) << name;
        }
        const QModelIndex all = w.language(0, "Update all language packs");
        // Taken from the controller and not from the table: the row has to mirror the engine's
        // state, however that came about.
        const bool updating = w.state->controller->IsLanguageBeingUpdated();
        EXPECT_EQ(w.check(all), updating ? 2 : 0);
        EXPECT_EQ(w.brush(all), updating ? w.state->updatedBrush : w.state->normalBrush);
        // Summary language rows: added green, updated blue.
        const QModelIndex languagesGroup = w.summary->index(2, 0);
        for (int r = 0; r < w.summary->rowCount(languagesGroup); ++r) {
            const QModelIndex row = w.summary->index(r, 0, languagesGroup);
            if (row.data().toString().startsWith("Add ")) {
                EXPECT_EQ(w.brush(row), w.state->addedBrush);
            } else if (row.data().toString().startsWith("Update ")) {
                EXPECT_EQ(w.brush(row), w.state->updatedBrush);
            }
            // The summary is a report of the changes, so its rows carry no check boxes.
            EXPECT_FALSE(row.data(Qt::CheckStateRole).isValid());
        }
    }
}

TEST_F(Trees, SummaryFollowsTheNativeNameSwitchWithoutRebuilding)
{
    Wizard w(readVersion2());
    w.languages->OnLanguageActivated(w.language(2, "Fran\u00e7ais"));
    // Connected after the click, whose own reset would otherwise be counted.
    QSignalSpy resets(w.summary, &QAbstractItemModel::modelReset);
    w.state->showNativeNames = false;
    w.summary->RefreshViews();
    // The same two changes under their English names: the choices made before the switch are kept,
    // and the one reset below comes from RefreshViews.
    EXPECT_EQ(w.languageChanges(), QStringList({ "Update German", "Add French" }));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(w.rows(w.summary, QModelIndex()), QStringList({ "Content", "", "Languages" }));
}

// Without a source nothing can be added or updated, so clicks on Extra and on a pack are ignored
// and not relayed. Shapes can still be unchecked, because removing needs no source files, and it
// can be taken back.
TEST_F(Trees, WithoutASourceOnlyRemovalsWork)
{
    Wizard w(readVersion2(), false);
    QSignalSpy relayed(&w.relay, &ModelController::DataSourceChanged);
    // The new category has no check box and ignores clicks.
    EXPECT_FALSE(w.category(2).data(Qt::CheckStateRole).isValid());
    w.categories->OnCategoryActivated(w.category(2));
    EXPECT_EQ(action(w.state->controller, 2), 0);
    EXPECT_EQ(relayed.count(), 0);
    // No update rows are made without a source.
    EXPECT_EQ(w.categories->rowCount(w.category(0)), 0);
    // Packs keep their boxes but do not change.
    EXPECT_EQ(w.language(2, "Italian").data(Qt::CheckStateRole).toInt(), 0);
    w.languages->OnLanguageActivated(w.language(2, "Italian"));
    EXPECT_TRUE(w.state->controller->GetAddedLanguages().empty());
    EXPECT_EQ(relayed.count(), 0);
    // Installed ones can still go; the group counts only choosable rows.
    w.categories->OnCategoryActivated(w.category(1));
    EXPECT_EQ(action(w.state->controller, 1), 4);
    EXPECT_EQ(relayed.count(), 1);
    // Maps is checked and Shapes is not. Extra has no box and is left out of the count, as the
    // last check shows: the group turns fully checked while Extra stays uninstalled.
    EXPECT_EQ(w.check(w.group()), int(Qt::PartiallyChecked));
    // From partly checked the group checks all it can: the removal of Shapes is withdrawn, and
    // Extra keeps action 0.
    w.categories->OnCategoryActivated(w.group());
    EXPECT_EQ(action(w.state->controller, 0), 0);
    EXPECT_EQ(action(w.state->controller, 1), 0);
    EXPECT_EQ(action(w.state->controller, 2), 0);
    EXPECT_EQ(w.check(w.group()), int(Qt::Checked));
}

TEST_F(Trees, BadInput)
{
    // A category without titles shows an empty text.
    Wizard w(readVersion2(""));
    // The category is still listed as the third row; just its text is empty.
    EXPECT_EQ(w.category(2).data().toString(), QString());
    EXPECT_EQ(w.content(), QStringList({ "No changes" }));

    // A row without category: partly checked, a click changes nothing.
    GalleryItem orphan(w.state, nullptr);
    // With no category to ask, the item falls back to partly checked and ToggleState returns
    // false, which stands for no change.
    EXPECT_EQ(orphan.GetData(0, Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    EXPECT_FALSE(orphan.ToggleState());
    EXPECT_EQ(orphan.GetData(0, Qt::DisplayRole).toString(), QString());

    // A language without native name shows its English name.
    Language bare = ConfigurationWrapper::GetLanguageList()->GetLanguage(QStringLiteral("it"), false);
    LanguageItem item(w.state, bare);
    item.SetData(0, Qt::UserRole, 1);
    EXPECT_EQ(item.GetDisplay(), QStringLiteral("Italian"));

    // No engine at all: the group is unchecked and ignores clicks; the
    // summary stays empty and the totals read zero.
    Wizard empty(boost::make_shared<CInstallationController>());
    QSignalSpy relayed(&empty.relay, &ModelController::DataSourceChanged);
    EXPECT_EQ(empty.check(empty.group()), int(Qt::Unchecked));
    empty.categories->OnCategoryActivated(empty.group());
    EXPECT_EQ(relayed.count(), 0);
    EXPECT_EQ(empty.summary->rowCount(), 0);
    EXPECT_EQ(empty.toAdd(), size(0));
    EXPECT_EQ(empty.rows(empty.languages, empty.languages->index(2, 0)),
        QStringList({ "No language packs available" }));
}

// Choosing Italian forces Maps to be updated. Taking that update back would cost the pack, so
// question 8 is asked; refused, the action, the category rows and the summary all have to stay
// exactly as they were.
TEST_F(Trees, RefusedCategoryChangeAnnouncesNothing)
{
    Wizard w(readVersion2());
    w.languages->OnLanguageActivated(w.language(2, "Italian"));
    ASSERT_EQ(action(w.state->controller, 0), 3);
    // Choosing the pack may have asked a question of its own, so the record is emptied before the
    // one under test.
    answers.asked.clear();
    answers.refuse = { 8 };
    // The spies start after the pack was chosen, so zero means that the refused click announced
    // nothing.
    QSignalSpy relayed(&w.relay, &ModelController::DataSourceChanged);
    QSignalSpy changed(w.categories, &QAbstractItemModel::dataChanged);
    QSignalSpy summaryResets(w.summary, &QAbstractItemModel::modelReset);
    // Giving up the update would drop the chosen pack: the user says no.
    w.categories->OnCategoryActivated(w.updateRow(0));
    EXPECT_EQ(answers.asked, std::vector<int>({ 8 }));
    EXPECT_EQ(action(w.state->controller, 0), 3);
    EXPECT_EQ(relayed.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(summaryResets.count(), 0);
    // Agreed, the pack goes and the category returns to no change.
    answers.refuse.clear();
    w.categories->OnCategoryActivated(w.updateRow(0));
    EXPECT_EQ(action(w.state->controller, 0), 0);
    EXPECT_EQ(w.check(w.language(2, "Italian")), 0);
    // One relayed change for two clicks: the refused one added none.
    EXPECT_EQ(relayed.count(), 1);
}
