// Every folder walk over trees that real disks hold: names that are not
// UTF-8, links to folders and files, dangling links, link cycles, a FIFO,
// hidden names and names a path cannot hold. Each walk must end, leave
// everything outside the tree as it was and name every entry by its bytes.

#include "CDirectoryManipulator.h"
#include "PathTestSupport.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

// One entry to create. A relative link target is resolved from the folder that holds the link, as
// the file system does, not from the top of the tree.
struct Node {
    enum Kind { File, Folder, Link, Fifo } kind;
    std::string path; // below the tree, "/"-separated bytes
    std::string target = {}; // links: "@" stands for the outside folder
};

struct HostileTree {
    const char* name;
    std::vector<Node> nodes;
};

// Nodes are created in list order, so a folder must come before anything inside it. The target
// "../../outside" of sub/outside climbs from tree/sub to the scratch folder and so reaches the
// outside folder without "@".
const HostileTree kTrees[] = {
    { "names that are not UTF-8, at depth",
        { { Node::Folder, "\xE9t\xE9" }, { Node::File, "\xE9t\xE9/caf\xE9.tmp" },
            { Node::File, "\xE9t\xE9/caf" }, { Node::Folder, "\xE9t\xE9/\xFF" },
            { Node::File, "\xE9t\xE9/\xFF/\xFF" }, { Node::File, "\xED\xB2\x80" },
            { Node::File, "plain.txt" } } },
    { "links to folders and files outside",
        { { Node::Folder, "sub" }, { Node::Link, "sub/out", "@" }, { Node::Link, "file", "@/precious.txt" },
            { Node::Link, "sub/deep", "@/deep" }, { Node::File, "sub/real.txt" } } },
    { "dangling links",
        { { Node::Link, "dangling", "nowhere" }, { Node::Folder, "sub" },
            { Node::Link, "sub/gone", "../missing/x" }, { Node::File, "sub/kept.txt" } } },
    { "link cycles",
        { { Node::Folder, "sub" }, { Node::Link, "sub/up", ".." }, { Node::Link, "self", "." },
            { Node::Link, "a", "b" }, { Node::Link, "b", "a" },
            { Node::Link, "sub/outside", "../../outside" }, { Node::File, "sub/x.txt" } } },
    { "a FIFO",
        { { Node::Folder, "sub" }, { Node::Fifo, "sub/pipe" }, { Node::File, "sub/x.txt" },
            { Node::Folder, "sub/z" }, { Node::File, "sub/z/y.txt" } } },
    { "hidden names",
        { { Node::File, ".hidden" }, { Node::Folder, ".dotdir" }, { Node::File, ".dotdir/inner.txt" },
            { Node::Folder, "sub" }, { Node::File, "sub/.cfg" }, { Node::File, "sub/visible.txt" },
            { Node::Link, ".link", "@" } } },
    { "names holding a backslash",
        { { Node::File, "back\\slash.txt" }, { Node::Folder, "sub\\dir" }, { Node::File, "sub\\dir/x.txt" },
            { Node::File, "fine.txt" } } },
};

// Splits at each slash; the piece behind the last one is added after the loop, so a name without a
// slash gives one part and "sub/x.txt" gives two.
std::vector<std::string> components(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1)
        parts.push_back(path.substr(start, slash - start));
    parts.push_back(path.substr(start));
    return parts;
}

// An entry at the top of the tree gives "", the same value that reachedFolders uses for the tree
// itself, so the two can be compared directly.
std::string parentOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Reached by a walk that skips hidden names.
bool visible(const Node& node)
{
    // Each part counts, not just the last: ".dotdir/inner.txt" is out of reach because of its
    // folder, although its own name is not hidden.
    for (const std::string& part : components(node.path)) {
        if (part[0] == '.')
            return false;
    }
    return true;
}

// Reached by a walk and nameable by a path all the way down.
bool nameable(const Node& node)
{
    // A backslash in a parent is enough to rule an entry out, so "sub\dir/x.txt" fails although
    // x.txt alone would do. Whatever passes here is also visible.
    for (const std::string& part : components(node.path)) {
        if (part[0] == '.' || part.find('\\') != std::string::npos)
            return false;
    }
    return true;
}

// Every entry below path with what identifies it: type, mode, content or
// link target.
void snapshot(const std::string& path, const std::string& name, std::map<std::string, std::string>& out)
{
    struct stat st;
    // lstat describes a link itself, so dangling links are recorded too. A missing path adds
    // nothing, which lets the copy test use an empty map as proof of absence.
    if (::lstat(path.c_str(), &st) != 0)
        return;
    // st_mode holds both the type and the permission bits. The colon ends the number, so
    // std::stoul can read the mode back from the front of a record.
    std::string record = std::to_string(st.st_mode) + ":";
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        // readlink does not terminate the target with a NUL, so the returned count decides how
        // much is appended.
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        record.append(target, n > 0 ? static_cast<size_t>(n) : 0);
    } else if (S_ISREG(st.st_mode)) {
        // Only regular files are opened. Opening a FIFO for reading would block until a writer
        // appeared, so its record is the mode alone.
        const int fd = ::open(path.c_str(), O_RDONLY);
        char buffer[4096];
        ssize_t n;
        while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0)
            record.append(buffer, static_cast<size_t>(n));
        if (fd >= 0)
            ::close(fd);
    }
    out[name] = record;
    if (!S_ISDIR(st.st_mode))
        return;
    // The type came from lstat, so a link to a folder has already returned above. That is what
    // makes the recursion end on link cycles.
    if (DIR* dir = ::opendir(path.c_str())) {
        while (const struct dirent* entry = ::readdir(dir)) {
            const std::string child = entry->d_name;
            // Following "." or ".." would lead back to this folder or out above it, and the
            // recursion would not end.
            if (child != "." && child != "..")
                snapshot(path + "/" + child, name + "/" + child, out);
        }
        ::closedir(dir);
    }
}

} // namespace

// Each round of a test calls layOut, runs a walk, compares outside() with outsideBefore and then
// removes the folders again. The removal matters because the next round lays out the same names in
// the same scratch folder.
class TreeWalkTest : public ScratchFolderTest {
protected:
    // outside/precious.txt (read-only), outside/deep/keep.txt and the tree.
    void layOut(const HostileTree& tree)
    {
        makeFolder(native("outside"));
        makeFolder(native("outside/deep"));
        // The read-only mode is part of the snapshot, so a walk that followed a link and changed
        // permissions would be noticed even with the content intact.
        writeBytes(native("outside/precious.txt"), "precious", 0444);
        writeBytes(native("outside/deep/keep.txt"), "keep");
        makeFolder(native("tree"));
        for (const Node& node : tree.nodes) {
            const std::string path = native("tree/" + node.path);
            switch (node.kind) {
            case Node::File:
                writeBytes(path, "content of " + node.path);
                break;
            case Node::Folder:
                makeFolder(path);
                break;
            case Node::Link: {
                std::string target = node.target;
                // "@/deep" becomes the absolute path of outside/deep and "@" alone the outside
                // folder. Other targets are used as written and so stay relative.
                if (!target.empty() && target[0] == '@')
                    target = native("outside") + target.substr(1);
                makeLink(target, path);
                break;
            }
            case Node::Fifo:
                ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
                break;
            }
        }
        // Taken last, once the whole layout exists, so that later differences come from the walk
        // under test.
        outsideBefore = outside();
    }

    std::map<std::string, std::string> outside() const
    {
        std::map<std::string, std::string> entries;
        snapshot(native("outside"), "outside", entries);
        return entries;
    }

    COrvanDirectoryPath folder(const std::string& relative) const
    {
        // Goes through MakePathFromFileSystemString because relative may hold bytes that are not
        // UTF-8.
        return COrvanDirectoryPath(MakePathFromFileSystemString(native(relative).c_str()));
    }

    // The folders a walk that skips hidden names reaches, the tree itself first.
    static std::vector<std::string> reachedFolders(const HostileTree& tree)
    {
        // The empty string stands for the tree itself. Links to folders are left out since only
        // real folders are walked, and so are folders with a backslash, because no path could be
        // built to start there.
        std::vector<std::string> folders { "" };
        for (const Node& node : tree.nodes) {
            if (node.kind == Node::Folder && nameable(node))
                folders.push_back(node.path);
        }
        return folders;
    }

    std::map<std::string, std::string> outsideBefore;
};

TEST_F(TreeWalkTest, ListingsNameRegularFilesAndRealFoldersByTheirBytes)
{
    for (const HostileTree& tree : kTrees) {
        SCOPED_TRACE(tree.name);
        layOut(tree);
        const std::string root = native("tree") + "/";

        for (const std::string& relative : reachedFolders(tree)) {
            SCOPED_TRACE(relative);
            std::set<std::string> expected;
            for (const Node& node : tree.nodes) {
                struct stat st;
                // stat follows links, unlike lstat in snapshot. A link to a regular file is
                // therefore expected in the listing, while dangling links, links to folders,
                // cycles and the FIFO drop out. In the tree with links outside, the top level
                // expects "file" and sub expects only "real.txt".
                if (nameable(node) && parentOf(node.path) == relative
                    && ::stat((root + node.path).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                    expected.insert(root + node.path);
            }
            CAtlArray<COrvanFilePath> files;
            folder("tree/" + relative).FindFilesInDirectory(L"*", files);
            // Sets make the comparison independent of the order in which the folder is read.
            std::set<std::string> listed;
            for (size_t i = 0; i < files.GetCount(); ++i)
                listed.insert(files[i].GetFilePathStringA_UTF8().GetString());
            EXPECT_EQ(listed, expected);
        }

        std::set<std::string> expectedFolders;
        for (const Node& node : tree.nodes) {
            // Here only real folders count, at any depth: "sub/z" is expected, but "sub/out", a
            // link to a folder, is not.
            if (node.kind == Node::Folder && nameable(node))
                expectedFolders.insert(root + node.path);
        }
        CAtlArray<COrvanDirectoryPath> folders;
        folder("tree").ListSubDirectories(L"*", folders, true);
        std::set<std::string> listedFolders;
        for (size_t i = 0; i < folders.GetCount(); ++i)
            listedFolders.insert(folders[i].GetDirectoryPathStringA_UTF8().GetString());
        EXPECT_EQ(listedFolders, expectedFolders);

        EXPECT_EQ(outside(), outsideBefore);
        // Asserted because entries left over would mix with the next tree laid out in the same
        // place.
        ASSERT_TRUE(CDirectoryManipulator::RemoveDirectoryAndContents(folder("tree")));
        CDirectoryManipulator::RemoveDirectoryAndContents(folder("outside"));
    }
}

TEST_F(TreeWalkTest, RemovalsRemoveEntriesNeverWhatLinksLeadTo)
{
    // A walk bundled with its own prediction, so that one loop can run different removals over
    // each tree and check both the return value and every node.
    struct Walk {
        const char* name;
        std::function<bool(const HostileTree&)> run;
        // Whether a node stays, and the walk's expected result.
        std::function<bool(const Node&)> stays;
        std::function<bool(const HostileTree&)> succeeds;
    };
    // A folder can only be removed when empty, so a hidden entry that is skipped keeps the folders
    // above it as well: "sub" stays because of "sub/.cfg", while "sub/visible.txt" goes. The "/"
    // added to the prefix keeps "sub" from matching a sibling whose name merely begins with it.
    const auto hiddenOrHoldsHidden = [](const Node& node, const HostileTree& tree) {
        if (!visible(node))
            return true;
        for (const Node& other : tree.nodes) {
            if (!visible(other) && other.path.compare(0, node.path.size() + 1, node.path + "/") == 0)
                return true;
        }
        return false;
    };
    // stays receives only a node, but the second walk's prediction needs the whole tree. Its
    // lambda holds this pointer by reference, so it must be set before the walks of a tree run.
    const HostileTree* current = nullptr;
    const Walk walks[] = {
        { "RemoveFilesFromDirectory in every folder",
            [this](const HostileTree& tree) {
                // A failure is remembered without leaving the loop, so the remaining folders are
                // still processed and can be checked.
                bool all = true;
                for (const std::string& relative : reachedFolders(tree)) {
                    if (!CDirectoryManipulator::RemoveFilesFromDirectory(folder("tree/" + relative), L"*"))
                        all = false;
                }
                return all;
            },
            [](const Node& node) {
                // Folders stay, hidden names, and what lies in a folder that
                // no path can name.
                return node.kind == Node::Folder || !visible(node)
                    || parentOf(node.path).find('\\') != std::string::npos;
            },
            [](const HostileTree&) { return true; } },
        { "RemoveAllFilesAndSubDirectories",
            [this](const HostileTree&) {
                return CDirectoryManipulator::RemoveAllFilesAndSubDirectories(folder("tree"));
            },
            [&](const Node& node) { return hiddenOrHoldsHidden(node, *current); },
            [](const HostileTree& tree) {
                // A hidden name below a visible folder keeps that folder.
                for (const Node& node : tree.nodes) {
                    // Looks at the first component only. "sub/.cfg" makes the call fail because
                    // sub cannot go, whereas ".hidden" or ".dotdir/inner.txt" at the top are
                    // skipped without counting as a failure.
                    if (!visible(node) && components(node.path)[0][0] != '.')
                        return false;
                }
                return true;
            } },
        { "RemoveDirectoryAndContents",
            [this](const HostileTree&) {
                // Unlike the two walks above, this one is expected to take hidden names as well,
                // so no node may stay.
                return CDirectoryManipulator::RemoveDirectoryAndContents(folder("tree"));
            },
            [](const Node&) { return false; }, [](const HostileTree&) { return true; } },
    };

    for (const HostileTree& tree : kTrees) {
        current = &tree;
        for (const Walk& walk : walks) {
            SCOPED_TRACE(std::string(tree.name) + " / " + walk.name);
            // Laid out afresh for each walk, since the one before has changed or removed the tree.
            layOut(tree);
            EXPECT_EQ(walk.run(tree), walk.succeeds(tree));
            for (const Node& node : tree.nodes)
                EXPECT_EQ(exists(native("tree/" + node.path)), walk.stays(node)) << node.path;
            EXPECT_EQ(outside(), outsideBefore);
            // The result is ignored because the last walk has already removed the tree; the count
            // below decides whether the cleanup worked.
            CDirectoryManipulator::RemoveDirectoryAndContents(folder("tree"));
            CDirectoryManipulator::RemoveDirectoryAndContents(folder("outside"));
            ASSERT_EQ(entryCount(native()), 0);
        }
    }
}

TEST_F(TreeWalkTest, CopiesAndMovesKeepNamesAndLinksAndReportWhatCannotGo)
{
    for (const HostileTree& tree : kTrees) {
        for (const bool move : { false, true }) {
            SCOPED_TRACE(std::string(tree.name) + (move ? " / move" : " / copy"));
            layOut(tree);
            std::map<std::string, std::string> source;
            // Starting with an empty name gives keys such as "/sub/x.txt", the same form as key
            // below.
            snapshot(native("tree"), "", source);

            // The call reports failure when a visible entry cannot be copied, such as the FIFO or
            // a name with a backslash. Hidden names are left behind silently, so the tree of
            // hidden names still expects S_OK.
            bool whole = true;
            for (const Node& node : tree.nodes) {
                if (visible(node) && (node.kind == Node::Fifo || !nameable(node)))
                    whole = false;
            }
            // E_FAIL does not mean that nothing was done: the loop below expects each entry that
            // can go to have arrived even then.
            EXPECT_EQ(CDirectoryManipulator::RecursivelyCopyDirectory(folder("tree"), folder("copy"), move),
                whole ? S_OK : E_FAIL);

            for (const Node& node : tree.nodes) {
                const bool goes = nameable(node) && node.kind != Node::Fifo;
                const std::string key = "/" + node.path;
                std::map<std::string, std::string> copied;
                // For a folder this also records what lies below it, but only the entry under key
                // is compared; the children are checked as nodes of their own.
                snapshot(native("copy/" + node.path), key, copied);
                // Only the type is compared for a folder, not its permission bits. Files and links
                // must match their whole record, so a relative link has to keep its target text
                // unchanged.
                if (goes && node.kind == Node::Folder)
                    EXPECT_TRUE(S_ISDIR(std::stoul(copied[key]))) << node.path; // a real folder
                else if (goes)
                    EXPECT_EQ(copied[key], source[key]) << node.path; // type, mode, bytes or link
                else
                    EXPECT_TRUE(copied.empty()) << node.path;
                // A move takes entries, never folders; a copy takes nothing.
                const bool taken = move && goes && node.kind != Node::Folder;
                // After a move "sub" is still in the source tree but "sub/real.txt" is gone, while
                // a FIFO or a hidden name remains where it was.
                EXPECT_EQ(exists(native("tree/" + node.path)), !taken) << node.path;
            }
            EXPECT_EQ(outside(), outsideBefore);
            CDirectoryManipulator::RemoveDirectoryAndContents(folder("tree"));
            CDirectoryManipulator::RemoveDirectoryAndContents(folder("copy"));
            CDirectoryManipulator::RemoveDirectoryAndContents(folder("outside"));
            // Shows that the cleanup removed even the names the copy could not handle, so the next
            // round starts from an empty folder.
            ASSERT_EQ(entryCount(native()), 0);
        }
    }
}
