#pragma once

#include <map>
#include <string>

class ChmArchive;

// What the compiler recorded in a .chm's #SYSTEM file for the viewer; paths
// as the project gave them, without a leading "/".
struct ChmSystem {
    std::string contentsFile;
    std::string indexFile;
    std::string defaultTopic;
    std::string title;
};

// Throws std::runtime_error when #SYSTEM is missing or malformed.
ChmSystem ReadChmSystem(const ChmArchive& chm);

// The title of each topic by its file name ("overview.htm"), as the viewer
// shows it in search results: the topic table #TOPICS with its titles in
// #STRINGS and its file names through #URLTBL and #URLSTR. Throws
// std::runtime_error when a table is missing or an offset points outside it.
std::map<std::string, std::string> ReadTopicTitles(const ChmArchive& chm);
