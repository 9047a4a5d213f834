// The help text against the form it explains: every field of the entry
// dialog is named as the dialog labels it, and the examples of what an empty
// description becomes are what the program makes of them.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "schedule/core/entry.h"
#include "schedule/resources/px_entry.h"
#include "tests/support/temp_folder.h"

namespace {

namespace px = schedule::resources::px_entry;
using schedule::resources::ControlKind;

std::string HelpText() {
    return testing_support::ReadFile(TK_SOURCE_DIR "/schedule/resources/help/SCHEDULE.html");
}

/// The help's section on the form: from the "Edit..." keyword to the next one.
std::string FormSection() {
    const std::string help = HelpText();
    const auto start = help.find("<a name=\"Edit...\">");
    const auto end = help.find("<a name=", start + 1);
    return help.substr(start, end - start);
}

/// A label as the user reads it: no "&", no closing colon.
std::string Plain(std::string_view text) {
    std::string plain;
    for (const char c : text)
        if (c != '&') plain += c;
    if (!plain.empty() && plain.back() == ':') plain.pop_back();
    return plain;
}

TEST(HelpText, NamesEveryFieldAsTheFormLabelsIt) {
    const std::string section = FormSection();
    ASSERT_FALSE(section.empty());
    std::set<std::string> names;
    for (const auto& control : px::kControls) {
        const bool captions = control.kind == ControlKind::CheckBox ||
                              (control.kind == ControlKind::Static && control.text.size() > 2);
        if (captions) names.insert(Plain(control.text));
    }
    ASSERT_TRUE(names.contains("Run-Mode") && names.contains("Starting"));
    for (const auto& name : names)
        EXPECT_NE(section.find("<b>" + name + "</b>"), std::string::npos) << name;
}

TEST(HelpText, EmptyDescriptionExamplesAreWhatTheProgramMakes) {
    const std::string section = FormSection();
    static const std::regex example(R"((\S+) gives ([^\s,<]+?)[.,]?(?=[\s<]))");
    int examples = 0;
    for (auto it = std::sregex_iterator(section.begin(), section.end(), example);
         it != std::sregex_iterator(); ++it, ++examples)
        EXPECT_EQ(schedule::DescriptionFromCommand((*it)[1].str()), (*it)[2].str()) << (*it)[0];
    EXPECT_GE(examples, 2);
}

}  // namespace
