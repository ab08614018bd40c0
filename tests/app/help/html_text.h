#pragma once

#include <set>
#include <string>
#include <vector>

// What the help tests read out of an HTML page or a sitemap (.hhc, .hhk). The
// pages are our own, so plain patterns do: attributes in double or single
// quotes, no comments hiding markup.

// The text of the page's <title>, white space folded; empty when it has none.
std::string PageTitle(const std::string& html);

// The targets of every href and src attribute, as written.
std::vector<std::string> LinkTargets(const std::string& html);

// The names a link can jump to: every id and every <a name>.
std::set<std::string> AnchorNames(const std::string& html);

// The body's text as a reader sees it: tags removed, <br> a line break,
// character references decoded, other runs of white space one blank, and no
// blank beside a line break.
std::string VisibleText(const std::string& html);

// One <OBJECT type="text/sitemap"> of a contents or index file: its first
// Name and its first Local parameter.
struct SitemapEntry {
    std::string name;
    std::string local;
};
std::vector<SitemapEntry> SitemapEntries(const std::string& sitemap);
