#include <gtest/gtest.h>

#include <string>

#include "downloads/FileNames.h"

namespace brindlow::test {
namespace {

TEST(FileNames, ASuggestedNameBecomesOnePlainVisibleName) {
    struct Case {
        const char* name;
        std::string suggested;
        std::string taken;
    };
    const Case cases[] = {
        {"a plain name stays", "quote.pdf", "quote.pdf"},
        {"spaces and other scripts stay", "Offer – Müller 2.pdf", "Offer – Müller 2.pdf"},
        {"a trailing dot stays", "name.", "name."},
        {"empty", "", "attachment"},
        {"a slash", "a/b.pdf", "a_b.pdf"},
        {"a climb out", "../../etc/passwd", "_.._etc_passwd"},
        {"a backslash", "a\\b.pdf", "a_b.pdf"},
        {"the folder itself", ".", "attachment"},
        {"the parent", "..", "attachment"},
        {"only dots", "....", "attachment"},
        {"a hidden name", ".bashrc", "bashrc"},
        {"a line feed and a tab", "a\nb\t.pdf", "a_b_.pdf"},
        {"a nul byte", std::string("a\0b.pdf", 7), "a_b.pdf"},
        {"delete", "a\x7f.pdf", "a_.pdf"},
        {"a C1 control", "a\xc2\x85.pdf", "a_.pdf"},
        {"bytes that are not UTF-8", "a\xff\xfe.pdf", "a__.pdf"},
        {"a cut-off character", "a\xe2\x82.pdf", "a__.pdf"},
        {"an overlong slash", "a\xc0\xaf.pdf", "a__.pdf"},
        {"a surrogate", "a\xed\xa0\x80.pdf", "a___.pdf"},
        {"a long name behind a two-byte letter keeps the letter", "\xc3\xa9." + std::string(238, 'x'),
         "\xc3\xa9." + std::string(237, 'x')},
        {"a right-to-left override that shows gpj.exe as exe.jpg", "photo\u202Egpj.exe", "photo_gpj.exe"},
        {"a right-to-left mark", "a\u200F.pdf", "a_.pdf"},
        {"a left-to-right embedding and its end", "\u202Aa\u202C.pdf", "_a_.pdf"},
        {"an isolate", "a\u2067b\u2069.pdf", "a_b_.pdf"},
        {"the Arabic letter mark", "a\u061C.pdf", "a_.pdf"},
        {"a zero-width space", "in\u200Bvoice.pdf", "in_voice.pdf"},
        {"a zero-width joiner", "a\u200Db.pdf", "a_b.pdf"},
        {"a word joiner", "a\u2060b.pdf", "a_b.pdf"},
        {"a byte-order mark", "\uFEFFreport.pdf", "_report.pdf"},
        {"a soft hyphen", "re\u00ADport.pdf", "re_port.pdf"},
        {"a line separator", "a\u2028b.pdf", "a_b.pdf"},
        {"a tag character", "a\U000E0041.pdf", "a_.pdf"},
        {"a visible letter of another script stays", "\u05D0.pdf", "\u05D0.pdf"},
        {"the engine's file of another download", "offer.pdf.wkdownload", "offer.pdf_wkdownload"},
        {"the engine's older file of another download", "offer.pdf.wkdownload~", "offer.pdf_wkdownload~"},
        {"that ending alone is a plain name", ".wkdownload", "wkdownload"},
        {"the ending inside a name stays", "a.wkdownload.pdf", "a.wkdownload.pdf"},
        {"another case is another name", "a.WKDOWNLOAD", "a.WKDOWNLOAD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileNameFor(c.suggested), c.taken);
    }
}

TEST(FileNames, ALongNameIsCutToFitKeepingItsExtensionAndWholeCharacters) {
    // 240 bytes: the file system's 255 less room for the engine's own file beside it.
    const std::string longStem(296, 'a');
    EXPECT_EQ(fileNameFor(longStem + ".pdf"), std::string(236, 'a') + ".pdf");
    EXPECT_EQ(fileNameFor(std::string(300, 'b')), std::string(240, 'b'));
    EXPECT_EQ(fileNameFor(std::string(240, 'c')), std::string(240, 'c')) << "240 bytes fit";

    // "é" is two bytes: a cut in the middle of one drops the whole character.
    std::string accents;
    for (int i = 0; i < 150; ++i) accents += "é";
    EXPECT_EQ(fileNameFor(accents + ".txt"), accents.substr(0, 236) + ".txt");
    EXPECT_EQ(fileNameFor(accents + ".text"), accents.substr(0, 234) + ".text");

    // An extension that leaves no room is cut with the rest.
    const std::string hugeExtension = "a." + std::string(298, 'x');
    EXPECT_EQ(fileNameFor(hugeExtension), hugeExtension.substr(0, 240));
}

TEST(FileNames, TheNextNamesNumberTheStemBeforeTheLastExtension) {
    EXPECT_EQ(numberedName("report.pdf", 3), "report 3.pdf");
    EXPECT_EQ(numberedName("README", 2), "README 2");
    EXPECT_EQ(numberedName("archive.tar.gz", 2), "archive.tar 2.gz");
    EXPECT_EQ(numberedName("name.", 2), "name. 2");
    EXPECT_EQ(numberedName("v1.2 draft", 12), "v1 12.2 draft") << "whatever follows the last dot is the extension";

    const std::string longest = std::string(236, 'a') + ".pdf";
    EXPECT_EQ(numberedName(longest, 2), std::string(234, 'a') + " 2.pdf") << "still 240 bytes";
    EXPECT_EQ(numberedName(longest, 100), std::string(232, 'a') + " 100.pdf");
    EXPECT_EQ(numberedName("\xc3\xa9." + std::string(236, 'x'), 2), "\xc3\xa9." + std::string(235, 'x') + " 2")
        << "a stem with no room left is never cut to nothing";
}

TEST(FileNames, AFileAddressEncodesWhatAPathMayHold) {
    const auto address = fileAddress("/home/agent/Downloads/Offer 2 #1?.PDF");
    ASSERT_TRUE(address);
    EXPECT_EQ(address->absoluteString(), "file:///home/agent/Downloads/Offer%202%20%231%3F.PDF");
    EXPECT_EQ(address->path(), "/home/agent/Downloads/Offer 2 #1?.PDF");
    EXPECT_EQ(address->pathExtension(), "PDF");
}

TEST(FileNames, TheParentFolderOfAPath) {
    EXPECT_EQ(parentFolder("/a/b/c.pdf"), "/a/b");
    EXPECT_EQ(parentFolder("/c.pdf"), "/");
    EXPECT_EQ(parentFolder("c.pdf"), "");
}

}  // namespace
}  // namespace brindlow::test
