/*
 * Checks the path functions of krv::io, first as pure text against tables of inputs and expected
 * results, then against real folders. Each table is walked by one loop, and a failing row prints
 * its input as UTF-8. The tests that touch the disk make a CScratchFolder first and a
 * CWorkingFolderGuard after it; since locals are destroyed in reverse, the process has left the
 * scratch folder by the time it is removed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/Path.h"
#include "engine/platform/Utf8.h"
#include "tests/engine/io/ScratchFolder.h"

using krv::core::CStringW;
using krv::io::combinePath;
using krv::io::createDirectory;
using krv::io::getAbsolutePath;
using krv::io::getFileDirectory;
using krv::io::getFileExtension;
using krv::io::getPathRoot;
using krv::io::getRelativePath;
using krv::io::getWorkingDirectory;
using krv::io::setWorkingDirectory;

namespace
{

struct SOneArgument
{
    const krv::wchar* path;
    const krv::wchar* expected;
};

struct STwoArguments
{
    const krv::wchar* base;
    const krv::wchar* path;
    const krv::wchar* expected;
};

std::string narrow(const CStringW& text)
{
    return krv::platform::toUtf8(text.cStr());
}

} // namespace

TEST(PathTest, Root)
{
    // A drive gives its letter without the colon, a share gives server and share with the
    // separators as written. One leading separator is no root, and neither is the colon in x/y:z,
    // which comes after a separator.
    const SOneArgument cases[] = {
        {u"C:/x", u"C"},
        {u"c:\\x", u"c"},
        {u"C:", u"C"},
        {u"C:file", u"C"},
        {u"//srv/share/x", u"//srv/share"},
        {u"\\\\srv\\share\\x", u"\\\\srv\\share"},
        {u"/\\srv/share/x/y", u"/\\srv/share"},
        {u"//srv/share", u"//srv/share"},
        {u"//srv", u"//srv"},
        {u"//", u"//"},
        {u"/x", u""},
        {u"\\x", u""},
        {u"x", u""},
        {u"x/y:z", u""},
        {u"", u""},
    };
    for (const SOneArgument& c : cases)
    {
        EXPECT_EQ(getPathRoot(c.path), c.expected) << narrow(c.path);
    }
}

TEST(PathTest, FileDirectory)
{
    // The cut falls behind the last separator or colon, so the result plus the file name gives the
    // input again: "dir/" and "file.txt". A separator at the very start is the exception: "/file"
    // gives nothing.
    const SOneArgument cases[] = {
        {u"dir/file.txt", u"dir/"},
        {u"a\\b/c.txt", u"a\\b/"},
        {u"a/b\\c.txt", u"a/b\\"},
        {u"a/b/", u"a/b/"},
        {u"/file", u""},
        {u"\\file", u""},
        {u"file", u""},
        {u"C:file", u"C:"},
        {u"C:/dir/file", u"C:/dir/"},
        {u"a/b:c", u"a/b:"},
        {u"", u""},
    };
    for (const SOneArgument& c : cases)
    {
        EXPECT_EQ(getFileDirectory(c.path), c.expected) << narrow(c.path);
    }
}

TEST(PathTest, FileExtension)
{
    // Only a dot behind the last separator counts, so a.b/c has no extension. "name." and "noext"
    // both give empty text; the result can't tell them apart.
    const SOneArgument cases[] = {
        {u"a.b/c", u""},
        {u"a.b\\c", u""},
        {u"c.tar.gz", u"gz"},
        {u"dir/Image.PNG", u"PNG"},
        {u"dir.x\\f.y", u"y"},
        {u"name.", u""},
        {u".hidden", u"hidden"},
        {u"noext", u""},
        {u"", u""},
    };
    for (const SOneArgument& c : cases)
    {
        EXPECT_EQ(getFileExtension(c.path), c.expected) << narrow(c.path);
    }
}

TEST(PathTest, RelativePath)
{
    // Shared leading folders drop out, each base folder left over becomes "..", and the rest of
    // the path follows with forward slashes. From a/b/c/ to a/x\y.txt only a is shared, so b and c
    // give ../../ and the result is ../../x/y.txt. With an empty base or another root the path
    // comes back untouched.
    const STwoArguments cases[] = {
        {u"a/b/", u"a/c/d", u"../c/d"},
        {u"a/b/", u"a/b/c.txt", u"c.txt"},
        {u"a\\b\\", u"a/b/c.txt", u"c.txt"},
        {u"a/b/c/", u"a/x\\y.txt", u"../../x/y.txt"},
        {u"x/", u"y/z", u"../y/z"},
        {u"", u"a\\b", u"a\\b"},
        {u"C:/a/", u"D:/a/b", u"D:/a/b"},
        {u"C:/a/", u"C:/a/b\\c", u"b/c"},
        {u"//srv/share/a/", u"C:/a/b", u"C:/a/b"},
        {u"a/b/", u"a/b/", u""},
    };
    for (const STwoArguments& c : cases)
    {
        EXPECT_EQ(getRelativePath(c.base, c.path), c.expected) << narrow(c.base) << " " << narrow(c.path);
    }
}

TEST(PathTest, CombinePath)
{
    // What follows the last separator of the base is dropped, then leading "." and ".." are used
    // up: scenes/menu/ with ../images/a.png becomes scenes/images/a.png. Surplus ".." stop at the
    // empty folder, later ones stay (x/../y), and a base without a folder leaves the path as it
    // is.
    const STwoArguments cases[] = {
        {u"scenes/menu/Main.kscn", u"../images/a.png", u"scenes/images/a.png"},
        {u"scenes/menu/Main.kscn", u"./b.png", u"scenes/menu/b.png"},
        {u"scenes\\menu\\Main.kscn", u"..\\.\\b.png", u"scenes/b.png"},
        {u"scenes/menu/", u"b.png", u"scenes/menu/b.png"},
        {u"a/b/c.kscn", u"../../z", u"z"},
        {u"a/b/c.kscn", u"../../../z", u"z"},
        {u"a/b/c.kscn", u"x/../y", u"a/b/x/../y"},
        {u"x", u"../y", u"../y"},
        {u"", u"../y", u"../y"},
        {u"a/b.kscn", u"C:/abs.png", u"C:/abs.png"},
        {u"a/b.kscn", u"//srv/share/f", u"//srv/share/f"},
        {u"a/b.kscn", u"", u"a/"},
        {u"/b.kscn", u"c.png", u"c.png"},
    };
    for (const STwoArguments& c : cases)
    {
        EXPECT_EQ(combinePath(c.base, c.path), c.expected) << narrow(c.base) << " " << narrow(c.path);
    }
}

TEST(PathTest, AbsolutePathAndWorkingDirectory)
{
    CScratchFolder folder;
    CWorkingFolderGuard guard;
    const CStringW root = krv::platform::fromUtf8(folder.path().c_str());
    ASSERT_TRUE(setWorkingDirectory(root));
    EXPECT_EQ(getWorkingDirectory(), root);
    EXPECT_FALSE(setWorkingDirectory(root + u"/missing"));
    EXPECT_FALSE(setWorkingDirectory(CStringW()));
    // Both refused calls must leave the working folder alone, since the relative cases below are
    // resolved against it.
    EXPECT_EQ(getWorkingDirectory(), root);

    // The second column is appended to the scratch folder's path. Empty text marks the ".." row,
    // whose result is shorter than that path and can't be written as an ending.
    const SOneArgument cases[] = {
        {u"assets", u"/assets"},
        {u"assets/", u"/assets/"},
        {u"a\\b\\..\\c", u"/a/c"},
        {u"./a//b/.", u"/a/b"},
        {u"..", u""},
    };
    for (const SOneArgument& c : cases)
    {
        CStringW expected;
        if (c.expected[0] == 0)
        {
            // The parent of the scratch folder.
            expected = krv::platform::fromUtf8(folder.path().parent_path().c_str());
        }
        else
        {
            expected = root + c.expected;
        }
        EXPECT_EQ(getAbsolutePath(c.path), expected) << narrow(c.path);
    }
    // The first ".." removes x, the second finds nothing left to remove and stays at the root.
    EXPECT_EQ(getAbsolutePath(u"/x/../../y"), u"/y");
    EXPECT_EQ(getAbsolutePath(u"/"), u"/");
    EXPECT_EQ(getAbsolutePath(u"\\a\\b\\"), u"/a/b/");
    // Empty input stays empty; it doesn't turn into the working folder.
    EXPECT_EQ(getAbsolutePath(CStringW()), u"");
}

TEST(PathTest, CreateDirectory)
{
    CScratchFolder folder;
    const CStringW root = krv::platform::fromUtf8(folder.path().c_str());
    namespace fs = std::filesystem;

    EXPECT_TRUE(createDirectory(root + u"/one", false));
    EXPECT_FALSE(createDirectory(root + u"/one", false));
    // Without the flag only the last folder is made, so the absent parent "two" makes this fail.
    EXPECT_FALSE(createDirectory(root + u"/two/three", false));
    EXPECT_FALSE(createDirectory(CStringW(), false));

    // Both separators; existing prefixes (the scratch folder and its parents) are passed over.
    EXPECT_TRUE(createDirectory(root + u"/a\\b/c", true));
    EXPECT_TRUE(fs::is_directory(folder.path() / "a" / "b" / "c"));
    // The last folder exists now: false, though nothing is wrong.
    EXPECT_FALSE(createDirectory(root + u"/a\\b/c", true));
    // A closing separator adds no further folder: a and b exist already, and only d is made.
    EXPECT_TRUE(createDirectory(root + u"/a/b/d/", true));
    EXPECT_TRUE(fs::is_directory(folder.path() / "a" / "b" / "d"));
    EXPECT_TRUE(createDirectory(root + u"/x//y", true));
    EXPECT_TRUE(fs::is_directory(folder.path() / "x" / "y"));
    EXPECT_TRUE(createDirectory(root + u"/\u00fcber/\u65e5\u672c", true));
    // The literal is split because b and e are hexadecimal digits and would otherwise be read as
    // part of the escape before them.
    EXPECT_TRUE(fs::is_directory(folder.path() /
                                 "\xc3\xbc"
                                 "ber" /
                                 "\xe6\x97\xa5\xe6\x9c\xac"));
    EXPECT_FALSE(createDirectory(CStringW(), true));

    // Relative to the working folder.
    CWorkingFolderGuard guard;
    fs::current_path(folder.path());
    EXPECT_TRUE(createDirectory(u"rel/sub", true));
    EXPECT_TRUE(fs::is_directory(folder.path() / "rel" / "sub"));

    // Folders are never made writable by others, whatever the process's mask.
    const fs::perms perms = fs::status(folder.path() / "rel").permissions();
    EXPECT_EQ(perms & fs::perms::others_write, fs::perms::none);
    EXPECT_EQ(perms & fs::perms::group_write, fs::perms::none);
}
