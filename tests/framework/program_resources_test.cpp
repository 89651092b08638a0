// SPDX-License-Identifier: MIT
// The framework's loaders of the program's strings and icons, on resources that cannot be decoded.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "../support/edited_module.h"
#include "framework/program_resources.h"
#include "winsys/headless/headless_presenter.h"

namespace {

using resources::ResourceType;

TEST(ProgramResources, AStringOrIconThatCannotBeDecodedIsABrokenBuildNamingTheRefusal) {
    winsys::headless::HeadlessPresenter screen;
    winsys::WindowSystem system{screen};
    testing_support::EditedModule edited;
    // String 16 lives in block 2; its block is cut inside the first string's length word.
    edited.replace(ResourceType::String, 2, {0x05});
    edited.replace(ResourceType::GroupIcon, 3, {0x00, 0x00, 0x01});  // a directory cut short
    framework::setProgramResources(&edited.module());
    const struct {
        const char* what;
        std::function<void()> load;
        const char* refusal;
    } cases[] = {
        {"string", [] { (void)framework::loadProgramString(16); }, "string table block: truncated"},
        {"icon", [] { (void)framework::loadProgramIcon(3); }, "icon group: truncated"},
    };
    for (const auto& c : cases) {
        try {
            c.load();
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const std::logic_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos)
                << c.what << ": " << error.what();
        }
    }
    framework::setProgramResources(nullptr);
}

}  // namespace
