// The compiled help file as the viewer meets it: every page of the language
// folder, the contents, the index and the default topic, each page's title,
// links that lead somewhere, and the program's messages word for word.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "chm_archive.h"
#include "chm_tables.h"
#include "html_text.h"
#include "link_check.h"
#include "string_table.h"

namespace {

namespace fs = std::filesystem;

// The page that shows every message of the program, in every language.
constexpr char kMessagesPage[] = "/messages.htm";
// The message ids of the program's string table (the ones around them are the
// About item and texts no operation shows).
constexpr int kFirstMessage = 102;
constexpr int kLastMessage = 114;

std::string ReadSource(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The compiled file, opened once, and the pages of the folder it was compiled
// from, as paths inside it ("/overview.htm").
struct Help {
    ChmArchive chm{HELP_FILE};
    std::vector<std::string> pages;

    Help() {
        for (const fs::directory_entry& entry : fs::directory_iterator(HELP_SOURCE))
            if (entry.path().extension() == ".htm")
                pages.push_back("/" + entry.path().filename().string());
        std::sort(pages.begin(), pages.end());
    }

    std::string Page(const std::string& path) const {
        return chm.Read(path).value_or(std::string());
    }

    std::vector<SitemapEntry> Sitemap(const std::string& file) const {
        return SitemapEntries(Page("/" + file));
    }
};

const Help& TheHelp() {
    static const Help help;
    return help;
}

// A message text as a pattern for the text that the user reads: a "%08X"
// conversion, say, stands for the eight upper-case hexadecimal digits it prints.
std::regex MessagePattern(const std::string& message) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    static const std::regex hexConversion("%0([1-9])X");
    const std::string escaped = std::regex_replace(message, special, "\\$&");
    return std::regex(std::regex_replace(escaped, hexConversion, "[0-9A-F]{$1}"));
}

} // namespace

TEST(HelpFile, HoldsEveryFileOfItsLanguageFolderAsWritten) {
    const Help& help = TheHelp();
    ASSERT_FALSE(help.pages.empty()) << "no pages in " << HELP_SOURCE;
    for (const fs::directory_entry& entry : fs::directory_iterator(HELP_SOURCE)) {
        const std::string path = "/" + entry.path().filename().string();
        if (entry.path().extension() == ".hhp")
            continue; // the project is the compiler's input, not part of the help
        const std::optional<std::string> compiled = help.chm.Read(path);
        ASSERT_TRUE(compiled) << path << " is missing from " << HELP_FILE;
        EXPECT_EQ(*compiled, ReadSource(entry.path())) << path;
    }
    std::vector<std::string> compiledPages;
    for (const std::string& path : help.chm.ContentPaths())
        if (EndsWith(path, ".htm"))
            compiledPages.push_back(path);
    std::sort(compiledPages.begin(), compiledPages.end());
    EXPECT_EQ(compiledPages, help.pages) << "pages in " << HELP_FILE << " that " << HELP_SOURCE << " lacks";
}

TEST(HelpFile, OpensOnTheFirstTopicOfItsContentsWithAnIndex) {
    const Help& help = TheHelp();
    const ChmSystem system = ReadChmSystem(help.chm);
    EXPECT_FALSE(system.title.empty());
    ASSERT_TRUE(EndsWith(system.contentsFile, ".hhc")) << system.contentsFile;
    ASSERT_TRUE(EndsWith(system.indexFile, ".hhk")) << system.indexFile;

    const std::vector<SitemapEntry> contents = help.Sitemap(system.contentsFile);
    const std::vector<SitemapEntry> index = help.Sitemap(system.indexFile);
    ASSERT_FALSE(contents.empty()) << system.contentsFile << " is missing or lists nothing";
    EXPECT_FALSE(index.empty()) << system.indexFile << " is missing or lists nothing";
    EXPECT_EQ(system.defaultTopic, contents.front().local);
    EXPECT_TRUE(std::binary_search(help.pages.begin(), help.pages.end(), "/" + system.defaultTopic))
        << "the default topic " << system.defaultTopic << " is none of the pages";
}

TEST(HelpFile, EveryPageHasItsTitleInTheTopicTableAndTheContents) {
    const Help& help = TheHelp();
    const std::map<std::string, std::string> topics = ReadTopicTitles(help.chm);
    std::map<std::string, std::string> contents;
    for (const SitemapEntry& entry : help.Sitemap(ReadChmSystem(help.chm).contentsFile))
        contents.emplace("/" + entry.local, entry.name);

    for (const std::string& page : help.pages) {
        const std::string title = PageTitle(help.Page(page));
        EXPECT_FALSE(title.empty()) << page << " has no title";
        const auto topic = topics.find(page.substr(1));
        if (topic == topics.end())
            ADD_FAILURE() << page << " is no topic of the compiled file";
        else
            EXPECT_EQ(topic->second, title) << page << " has another title in the topic table";
        const auto entry = contents.find(page);
        if (entry == contents.end())
            ADD_FAILURE() << page << " is not in the contents";
        else
            EXPECT_EQ(entry->second, title) << page << " stands in the contents under another name";
    }
}

TEST(HelpFile, EveryLinkLeadsToAFileAndAnchorInside) {
    const Help& help = TheHelp();
    const HelpFileReader read = [&help](const std::string& path) { return help.chm.Read(path); };
    std::vector<std::string> broken;
    for (const std::string& page : help.pages)
        for (const std::string& link : BrokenLinks(page, LinkTargets(help.Page(page)), read))
            broken.push_back(link);

    const ChmSystem system = ReadChmSystem(help.chm);
    for (const std::string& sitemap : {system.contentsFile, system.indexFile}) {
        std::vector<std::string> locals;
        for (const SitemapEntry& entry : help.Sitemap(sitemap))
            locals.push_back(entry.local);
        for (const std::string& link : BrokenLinks("/" + sitemap, locals, read))
            broken.push_back(link);
    }
    EXPECT_TRUE(broken.empty()) << ::testing::PrintToString(broken);
}

TEST(HelpFile, MessagesPageShowsEveryMessageOfTheProgramWordForWord) {
    const std::map<int, std::string> table = ReadStringTable(STRINGS_RC, RESOURCE_H);
    const auto first = table.lower_bound(kFirstMessage);
    const auto end = table.upper_bound(kLastMessage);
    ASSERT_NE(first, end) << "no messages read from " << STRINGS_RC;

    const std::string text = VisibleText(TheHelp().Page(kMessagesPage));
    ASSERT_FALSE(text.empty()) << kMessagesPage << " is missing or empty";
    for (auto message = first; message != end; ++message)
        EXPECT_TRUE(std::regex_search(text, MessagePattern(message->second)))
            << "message " << message->first << " is not on " << kMessagesPage << ": " << message->second;
}

// The link check reports what leads nowhere and only that.
TEST(LinkCheck, ReportsLinksToMissingFilesAndAnchors) {
    const std::map<std::string, std::string> files = {
        {"/a.htm", "<p id=\"here\">a</p><a name=\"named\"></a>"},
        {"/sub/b.htm", "<p>b</p>"},
    };
    const HelpFileReader read = [&files](const std::string& path) -> std::optional<std::string> {
        const auto file = files.find(path);
        return file == files.end() ? std::nullopt : std::optional<std::string>(file->second);
    };
    const struct {
        const char* target;
        bool leadsSomewhere;
    } cases[] = {
        {"a.htm", true},
        {"a.htm#here", true},
        {"#named", true},
        {"sub/b.htm", true},
        {"sub/../a.htm#here", true},
        {"http://example.org/missing.htm", true},
        {"mailto:someone@example.org", true},
        {"missing.htm", false},
        {"a.htm#nowhere", false},
        {"#nowhere", false},
        {"sub/a.htm", false},
        {"../a.htm", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrokenLinks("/a.htm", {c.target}, read).empty(), c.leadsSomewhere) << c.target;
}
