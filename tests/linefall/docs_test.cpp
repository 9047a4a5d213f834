// What the README, the manual page, the help and the desktop entry tell a user
// must hold for the program: every settings example, read through the
// program's own reader, sets exactly the values it shows, and every launcher
// of the desktop entry starts a countdown instead of hanging up at once.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>

#include "linefall/core/countdown.h"
#include "tests/support/temp_folder.h"

using linefall::Settings;
using testing_support::ReadFile;
using testing_support::TempFolder;

namespace {

const std::filesystem::path kSource = LINEFALL_SOURCE_DIR;

/// One settings example as a document shows it: the lines of an INI file.
struct Example {
    std::string where;  ///< document and what it starts with, for messages
    std::vector<std::string> lines;
};

/// The settings linefall reads, by section and key, with the value that
/// ReadSettings gives for each, as text.
struct Key {
    const char* section;
    const char* name;
    bool number;
    std::function<std::string(const Settings&)> value;
};

const std::vector<Key>& Keys() {
    static const std::vector<Key> keys = {
        {"Settings", "TimeTotal", true,
         [](const Settings& s) { return std::to_string(s.nTimeTotal); }},
        {"Settings", "ExitWhenDone", true,
         [](const Settings& s) { return std::to_string(s.bExitWhenDone); }},
        {"Settings", "Update", true, [](const Settings& s) { return std::to_string(s.nUpdate); }},
        {"Settings", "LogFile", false, [](const Settings& s) { return s.szLogFile; }},
        {"Settings", "ConnectionTypes", false,
         [](const Settings& s) { return s.szConnectionTypes; }},
        {"Strings", "Connected to", false, [](const Settings& s) { return s.szConnectedTo; }},
        {"Strings", "Disconnect", false, [](const Settings& s) { return s.szDisconnect; }},
    };
    return keys;
}

const Key* FindKey(const std::string& name) {
    for (const auto& key : Keys())
        if (name == key.name) return &key;
    return nullptr;
}

std::string Trim(std::string text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

bool IsSection(const std::string& line) {
    const std::string t = Trim(line);
    return !t.empty() && t.front() == '[';
}

/// A one-line example "Key=Value" given in running text, as a file with its
/// section; nothing when the key is not one of linefall's.
std::optional<Example> InlineExample(const std::string& where, const std::string& setting) {
    const Key* key = FindKey(Trim(setting.substr(0, setting.find('='))));
    if (!key) return std::nullopt;
    return Example{where + ": " + setting, {std::string("[") + key->section + "]", setting}};
}

/// Examples of the README: indented blocks holding a section line, and
/// `Key=Value` in back quotes.
std::vector<Example> ReadmeExamples() {
    std::vector<Example> found;
    const auto lines = Lines(ReadFile(kSource / "README.md"));
    for (std::size_t i = 0; i < lines.size();) {
        if (lines[i].rfind("    ", 0) != 0) {
            ++i;
            continue;
        }
        Example block{"README.md line " + std::to_string(i + 1), {}};
        for (; i < lines.size() && lines[i].rfind("    ", 0) == 0; ++i)
            block.lines.push_back(lines[i].substr(4));
        if (std::any_of(block.lines.begin(), block.lines.end(), IsSection)) found.push_back(block);
    }
    const std::string text = ReadFile(kSource / "README.md");
    const std::regex quoted("`([A-Za-z][A-Za-z ]*=[^`]*)`");
    for (std::sregex_iterator m(text.begin(), text.end(), quoted), end; m != end; ++m)
        if (auto example = InlineExample("README.md", (*m)[1])) found.push_back(*example);
    return found;
}

std::string UnescapeHtml(std::string text) {
    text = Replace(text, "&lt;", "<");
    text = Replace(text, "&gt;", ">");
    text = Replace(text, "&quot;", "\"");
    return Replace(text, "&amp;", "&");
}

/// Examples of the help: <pre> blocks holding a section line, and
/// <tt>Key=Value</tt>.
std::vector<Example> HelpExamples() {
    std::vector<Example> found;
    const std::string text = ReadFile(kSource / "linefall/resources/linefall.html");
    const std::regex pre("<pre>\\n?([^<]*)</pre>");
    for (std::sregex_iterator m(text.begin(), text.end(), pre), end; m != end; ++m) {
        Example block{"linefall.html <pre> " + std::to_string(found.size() + 1),
                      Lines(UnescapeHtml((*m)[1]))};
        if (std::any_of(block.lines.begin(), block.lines.end(), IsSection)) found.push_back(block);
    }
    const std::regex tt("<tt>([A-Za-z][A-Za-z ]*=[^<]*)</tt>");
    for (std::sregex_iterator m(text.begin(), text.end(), tt), end; m != end; ++m)
        if (auto example = InlineExample("linefall.html", UnescapeHtml((*m)[1])))
            found.push_back(*example);
    return found;
}

std::string UnescapeRoff(std::string text) {
    text = Replace(text, "\\-", "-");
    text = Replace(text, "\\&", "");
    text = Replace(text, "\\(aq", "'");
    return Replace(text, "\\e", "\\");
}

/// Examples of the manual page: .EX/.EE (or .nf/.fi) blocks holding a section
/// line, and "Key=Value" set in bold (.B, .BR) as the first word.
std::vector<Example> ManualExamples() {
    std::vector<Example> found;
    const auto lines = Lines(ReadFile(kSource / "packaging/linefall.1"));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == ".EX" || lines[i] == ".nf") {
            const std::string close = lines[i] == ".EX" ? ".EE" : ".fi";
            Example block{"linefall.1 line " + std::to_string(i + 1), {}};
            for (++i; i < lines.size() && lines[i] != close; ++i)
                block.lines.push_back(UnescapeRoff(lines[i]));
            if (std::any_of(block.lines.begin(), block.lines.end(), IsSection))
                found.push_back(block);
            continue;
        }
        static const std::regex bold("^\\.BR? ([A-Za-z]+=[^ ]+)( .*)?$");
        std::smatch m;
        if (std::regex_match(lines[i], m, bold))
            if (auto example = InlineExample("linefall.1", UnescapeRoff(m[1])))
                found.push_back(*example);
    }
    return found;
}

/// Writes the example to a settings file, reads it back through the program's
/// reader, and checks that every line is a section, a comment, a blank, or a
/// setting of linefall's that reads back as the value the line shows: what
/// stands after "=", without a "; comment" after it.
void CheckExample(const Example& example) {
    SCOPED_TRACE(example.where);
    TempFolder dir;
    std::string file;
    for (const auto& line : example.lines) file += line + "\n";
    const auto ini = dir.Write("linefall.ini", file);
    const Settings read = linefall::ReadSettings(ini);

    std::string section;
    int settings = 0;
    for (const auto& raw : example.lines) {
        const std::string line = Trim(raw);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            ASSERT_EQ(line.back(), ']') << line;
            section = line.substr(1, line.size() - 2);
            EXPECT_TRUE(section == "Settings" || section == "Strings") << line;
            continue;
        }
        const auto eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << "neither a setting, a section nor a comment: " << line;
        const std::string name = Trim(line.substr(0, eq));
        const std::string value =
            Trim(std::regex_replace(line.substr(eq + 1), std::regex("[ \t]+;.*$"), ""));
        const Key* key = FindKey(name);
        ASSERT_NE(key, nullptr) << "linefall has no setting " << name;
        EXPECT_EQ(section, key->section) << name;
        if (key->number) {
            EXPECT_TRUE(std::regex_match(value, std::regex("-?[0-9]+")))
                << name << " is a number, written as \"" << value << "\"";
        }
        EXPECT_EQ(key->value(read), value) << line;
        if (name == "LogFile") {
            const std::filesystem::path named(value);
            EXPECT_EQ(linefall::LogFileName(read, ini), named.is_absolute() ? named : dir / value);
        }
        ++settings;
    }
    EXPECT_GT(settings, 0) << "an example that sets nothing";
}

}  // namespace

TEST(DocumentedSettings, EveryExampleReadsBackAsWritten) {
    struct Document {
        const char* name;
        std::vector<Example> examples;
    } documents[] = {
        {"README.md", ReadmeExamples()},
        {"linefall.html", HelpExamples()},
        {"linefall.1", ManualExamples()},
    };
    for (const auto& document : documents) {
        // Each shows a whole file as an example, so a reader of any of them
        // sees how the sections and keys go together.
        const bool whole =
            std::any_of(document.examples.begin(), document.examples.end(), [](const Example& e) {
                return std::any_of(e.lines.begin(), e.lines.end(), IsSection) && e.lines.size() > 2;
            });
        EXPECT_TRUE(whole) << document.name << " shows no settings file";
        for (const auto& example : document.examples) CheckExample(example);
    }
}

// The reader keeps a comment after a value as part of it (a number stops
// before it), so the check must catch the examples the docs once had.
TEST(DocumentedSettings, TheCheckCatchesACommentAfterATextValue) {
    const auto failures = [](const Example& example) {
        testing::TestPartResultArray results;
        {
            testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            CheckExample(example);
        }
        return results.size();
    };
    EXPECT_EQ(failures({"comments",
                        {"[Settings]", "TimeTotal=3600        ; seconds",
                         "LogFile=linefall.log  ; the log", "ConnectionTypes=gsm,adsl   ; types",
                         "[Strings]", "Disconnect=Dis&connect ; button"}}),
              4u);  // LogFile twice: its value and the log's path
    EXPECT_GT(failures({"unknown key", {"[Settings]", "Timeout=5"}}), 0u);
    EXPECT_GT(failures({"wrong section", {"[Strings]", "TimeTotal=5"}}), 0u);
    EXPECT_GT(failures({"stray line", {"[Settings]", "TimeTotal 5"}}), 0u);
    EXPECT_EQ(failures({"good",
                        {"[Settings]", "; seconds", "TimeTotal=3600", "LogFile=a b.log",
                         "[Strings]", "Connected to=Verbunden mit"}}),
              0u);
}

TEST(DesktopEntry, EveryLauncherCountsDown) {
    const auto lines = Lines(ReadFile(kSource / "packaging/linefall.desktop"));
    int launchers = 0;
    for (const auto& line : lines) {
        if (line.rfind("Exec=", 0) != 0) continue;
        ++launchers;
        std::vector<std::string> words;
        std::istringstream in(line.substr(5));
        for (std::string word; in >> word;) words.push_back(word);
        ASSERT_FALSE(words.empty()) << line;
        EXPECT_EQ(words[0], "linefall") << line;
        std::vector<const char*> argv;
        for (const auto& word : words) argv.push_back(word.c_str());
        const std::string args = linefall::ArgumentText(static_cast<int>(argv.size()), argv.data());
        // Even with TimeTotal=0 (or no settings at all) in the user's file.
        EXPECT_GT(linefall::TimeSwitches(args, 0), 0) << line;
    }
    EXPECT_GE(launchers, 2) << "the entry and at least one action";
}
