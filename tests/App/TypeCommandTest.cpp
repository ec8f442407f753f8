/*
 * Runs the script command that types into an input field, inside a game host whose scene is
 * replaced by a single field. The script's text goes through the field's own filter and limit, and
 * the test reads back the text, the number of change calls and the error.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "App/GameHost.h"
#include "App/Headless/ScriptRunner.h"
#include "Engine/Core/Log.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/InputField.h"
#include "Support/TempDir.h"

namespace {

// A scene with one input field that takes digits only and counts its changes.
int changes = 0;
// The listener captures nothing, so it counts in the namespace-level variable, which the test
// resets before running the script.
void FieldScene(engine::Engine& engine) {
    auto* canvas = engine.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* object = engine.CreateObject("Field", &canvas->transform());
    object->AddComponent<engine::Image>();
    auto* field = object->AddComponent<engine::InputField>();
    field->contentType = engine::ContentType::IntegerNumber;
    field->characterLimit = 6;
    field->onValueChanged.AddListener([](const std::string&) { ++changes; });
}

TEST(TypeCommand, TypesThroughTheFieldsFilterAndChangeHandler) {
    engine::Log::SetEcho(false);
    TempDir data;
    GameOptions options;
    options.dataDir = data.path();
    options.buildScene = FieldScene;
    GameHost host(std::move(options));
    std::ostringstream out, errors;
    ScriptRunner runner(host, out);
    changes = 0;
    // Of "12a34 5678" the field refuses the letter and the space, then stops at six digits:
    // 123456, with one change call per accepted character. The second line names an object without
    // an input field, which gives status 2.
    std::istringstream script("type Canvas/Field 12a34 5678\ntype Canvas nothing\n");
    EXPECT_EQ(runner.Run(script, errors), 2);
    auto* field = host.engine().Find("Canvas/Field")->GetComponent<engine::InputField>();
    EXPECT_EQ(field->text(), "123456") << "letters and spaces refused, cut at the limit";
    EXPECT_EQ(changes, 6);
    EXPECT_NE(errors.str().find("script line 2: 'Canvas' is not an input field"), std::string::npos)
        << errors.str();
    engine::Log::SetEcho(true);
}

}  // namespace
