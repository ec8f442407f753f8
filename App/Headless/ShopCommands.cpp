/*
 * Works the shop and payment panels from script lines and reports their state as JSON. Buttons are
 * clicked by scene path through the host, while card text goes directly into the input fields of
 * the current card panel. The dump joins the game's own state with the panels, the notices found
 * in the log and the opened addresses, with card digits masked on the way out. Reading notices or
 * addresses also empties them, so each is reported once. AddShopCommands has to run after the
 * game's `dump` is registered, because the last registration of a name wins.
 */
#include "App/Headless/ShopCommands.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string_view>

#include "App/GameHost.h"
#include "App/Headless/GameCommands.h"
#include "App/Headless/JsonLine.h"
#include "App/Headless/ScriptRunner.h"
#include "Deposit/Panels/CreditCardUI.h"
#include "Deposit/Panels/DepositInfoUI.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Platform/Platform.h"
#include "Engine/UI/InputField.h"

using nlohmann::ordered_json;

namespace {

constexpr std::string_view kDeposit = "DepositCanvas/DepositInfoUI/No_Main/";
constexpr std::string_view kCard = "DepositCanvas/CreditCardUI/";
// Must match the start of the logged line exactly; if the logged wording changes, notices drop out
// of the dump without an error.
constexpr std::string_view kNotificationTag = "<color=yellow>ShowNotification = ";
// The usage text in PackCommand spells this limit out as 7, so the two have to change together.
constexpr int kPacks = 7;

// Maps the word after `press` to the scene path of its button. AddShopCommands makes one command
// of each entry, so a new plain button needs only a new row here.
const std::map<std::string, std::string>& ShopButtons() {
    static const std::map<std::string, std::string> buttons = {
        {"shop", "PersistentCanvas/CoinBar"},
        {"paypal", std::string(kDeposit) + "Info/Channels/paypal"},
        {"cash-app", std::string(kDeposit) + "Info/Channels/cash_app"},
        {"credit-card", std::string(kDeposit) + "Info/Channels/credit_card"},
        {"deposit-close", std::string(kDeposit) + "OnClose"},
        {"deposit-contact", std::string(kDeposit) + "Contact/Button"},
        {"card-confirm", std::string(kCard) + "No_Main/OnConfirm"},
        {"card-close", std::string(kCard) + "No_Main/_OnClose_"},
        {"cvc-help",
         std::string(kCard) + "No_Main/ScrollView/Content/InputField_CVC/Title/HelpBtn"},
    };
    return buttons;
}

// Pairs a script name with a pointer to the panel's member, so one table serves both the lookup by
// name and the dump. The table's order is the order of the fields in the output.
struct CardField {
    const char* name;
    std::shared_ptr<NoticeInputField> CreditCardUI::*field;
};

constexpr std::array<CardField, 6> kCardFields = {{
    {"number", &CreditCardUI::if_cardnumber},
    {"date", &CreditCardUI::if_carddate},
    {"cvc", &CreditCardUI::if_cardcvc},
    {"first", &CreditCardUI::if_firstname},
    {"last", &CreditCardUI::if_lastname},
    {"email", &CreditCardUI::if_email},
}};

constexpr const char* kFieldUsage = "FIELD is number, date, cvc, first, last or email";

// Null means either that there is no card panel or that the name is unknown; callers answer both
// with the same message. The pointer is borrowed from the panel's shared_ptr, so it is looked up
// anew for each command and not kept.
NoticeInputField* FindField(const std::string& name) {
    CreditCardUI* card = CreditCardUI::Instance;
    if (!card)
        return nullptr;
    for (const CardField& entry : kCardFields)
        if (name == entry.name)
            return (card->*entry.field).get();
    return nullptr;
}

// The texts handed to the player as notices, read back from the log they are written to.
class NoticeRecorder {
  public:
    std::vector<std::string> Take() {
        std::vector<std::string> texts;
        for (const engine::Log::Line& line : capture_.Lines()) {
            std::string_view text = line.text;
            if (!text.starts_with(kNotificationTag))
                continue;
            text.remove_prefix(kNotificationTag.size());
            if (text.ends_with("</color>"))
                text.remove_suffix(std::string_view("</color>").size());
            // Copies the text, since the view points into the captured line and the capture is
            // cleared below.
            texts.emplace_back(text);
        }
        capture_.Clear();
        return texts;
    }

  private:
    engine::Log::Capture capture_;
};

// A null object counts as hidden, and so does an active one under an inactive parent.
bool Shown(const engine::GameObject* object) {
    return object && object->activeInHierarchy();
}

// Masks by field name before the text enters the JSON. A null field gives three empty strings, so
// the output keeps its shape without a panel.
ordered_json FieldDump(const std::string& name, NoticeInputField* field) {
    std::string text = field ? field->Value() : "";
    if (name == "number")
        text = MaskCardNumber(text);
    else if (name == "cvc")
        text = MaskCvc(text);
    NoticePanel* notice = field ? field->noticePanel.get() : nullptr;
    // Looks at the row's own flag only, unlike Shown, so a notice is still reported while the
    // panel around it is hidden.
    const bool rowShown = notice && notice->gameObject() && notice->gameObject()->activeSelf();
    // W is tested first and wins if both marks are active; the mark stays empty when the row is
    // hidden.
    std::string mark;
    if (rowShown && notice->gob_w && notice->gob_w->activeSelf())
        mark = "W";
    else if (rowShown && notice->gob_r && notice->gob_r->activeSelf())
        mark = "R";
    const std::string message =
        rowShown && notice->text_desc ? notice->text_desc->text : std::string();
    return {{"text", text}, {"notice", message}, {"mark", mark}};
}

ordered_json CardDump() {
    CreditCardUI* card = CreditCardUI::Instance;
    ordered_json fields = ordered_json::object();
    for (const CardField& entry : kCardFields)
        fields[entry.name] = FieldDump(entry.name, FindField(entry.name));
    return {{"shown", card && Shown(card->gameObject())},
            {"confirm", card && card->btn_confirm && card->btn_confirm->interactable},
            {"cvcHelp", card && Shown(card->tf_floatCVC.get())},
            {"fields", fields}};
}

ordered_json ShopDump(NoticeRecorder& notices) {
    engine::Engine& engine = engine::Engine::Current();
    DepositInfoUI* deposit = DepositInfoUI::Instance;
    ordered_json dump;
    dump["shop"] = {{"shown", Shown(engine.Find("Canvas/Shop"))}};
    dump["deposit"] = {
        {"shown", deposit && Shown(deposit->gameObject())},
        {"amount", deposit && deposit->text_amount ? deposit->text_amount->text : ""},
        {"sandbox", deposit && Shown(deposit->sandboxMark.get())}};
    dump["card"] = CardDump();
    dump["notices"] = notices.Take();
    // A reference to the platform's own list, so it is copied into the dump before being cleared.
    // `dump opened` drains the same list, and whichever runs first gets the addresses.
    auto& opened = engine::Platform::Current().openedUrls;
    dump["opened"] = opened;
    opened.clear();
    return dump;
}

CommandResult PackCommand(GameHost& host, const ScriptLine& line) {
    long long pack = 0;
    if (line.words.size() != 3 || !ParseInt(line.words[2], pack) || pack < 1 || pack > kPacks)
        return CommandResult::Failed("expected 'press pack N' with N from 1 to 7");
    // Scripts count packs from 1 and the scene from 0: `press pack 7` clicks Pack6.
    return host.FrameIfFine(host.Click("Canvas/Shop/Pack" + std::to_string(pack - 1)));
}

CommandResult TypeCommand(GameHost& host, const ScriptLine& line) {
    if (line.words.size() < 3)
        return CommandResult::Failed(std::string("expected 'card FIELD TEXT'; ") + kFieldUsage);
    NoticeInputField* field = FindField(line.words[1]);
    if (!field || !field->inputField)
        return CommandResult::Failed(std::string("no card field '") + line.words[1] + "'; " +
                                     kFieldUsage);
    // The rest of the line is used instead of the split words so that inner spaces survive: `card
    // first Mary Ann` types the space too.
    for (char c : line.RestAfter(2))
        field->inputField->TypeCharacter(c);
    host.Frames(1);
    return CommandResult::Done();
}

CommandResult EraseCommand(GameHost& host, const ScriptLine& line) {
    long long count = 0;
    if (line.words.size() != 3 || !ParseInt(line.words[2], count) || count < 0)
        return CommandResult::Failed(std::string("expected 'card-erase FIELD N'; ") + kFieldUsage);
    NoticeInputField* field = FindField(line.words[1]);
    if (!field || !field->inputField)
        return CommandResult::Failed(std::string("no card field '") + line.words[1] + "'; " +
                                     kFieldUsage);
    engine::InputField& input = *field->inputField;
    // Stops early on an empty field, so a large N simply clears it; N of 0 erases nothing but
    // still runs the frame.
    for (long long i = 0; i < count && !input.text().empty(); ++i) {
        // The caret is put at the end before each press, so the last character goes wherever the
        // caret stood.
        input.SetCaretPosition(int(input.text().size()));
        input.Backspace();
    }
    host.Frames(1);
    return CommandResult::Done();
}

}  // namespace

// Counts the digits first, then hides them from the left until four remain. Spaces and other
// separators stay: 1234 5678 9012 3456 has 16 digits, so 12 are starred and 3456 is left.
std::string MaskCardNumber(const std::string& text) {
    const auto digits = std::count_if(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
    std::string masked = text;
    // With three digits the difference is -1 and is raised to 0, so four digits or fewer are shown
    // unmasked; five digits hide one.
    long hidden = std::max<long>(0, long(digits) - 4);
    for (char& c : masked) {
        if (hidden > 0 && std::isdigit(static_cast<unsigned char>(c))) {
            c = '*';
            --hidden;
        }
    }
    return masked;
}

// Stars every digit and keeps no tail, so the dump shows only how many were typed.
std::string MaskCvc(const std::string& text) {
    std::string masked = text;
    for (char& c : masked)
        if (std::isdigit(static_cast<unsigned char>(c)))
            c = '*';
    return masked;
}

void AddShopCommands(ScriptRunner& runner) {
    GameHost& host = runner.host();
    for (const auto& [name, path] : ShopButtons())
        runner.AddCommand("press " + name, [&host, path = path](const ScriptLine& line) {
            // Extra words are refused here. Reading words[1] for the message is fine, as a
            // two-word name matches only lines with at least two words.
            if (line.words.size() != 2)
                return CommandResult::Failed("expected '" + line.words[0] + " " + line.words[1] +
                                             "'");
            return host.FrameIfFine(host.Click(path));
        });
    runner.AddCommand("press pack", [&host](const ScriptLine& l) { return PackCommand(host, l); });
    runner.AddCommand("card", [&host](const ScriptLine& l) { return TypeCommand(host, l); });
    runner.AddCommand("card-erase", [&host](const ScriptLine& l) { return EraseCommand(host, l); });
    // The addresses the game asked the platform to open since the last look (the window hands
    // the allowed ones to the desktop; headless, they are only recorded).
    runner.AddCommand("dump opened", [&runner](const ScriptLine& l) {
        if (l.words.size() != 2)
            return CommandResult::Failed("expected 'dump opened'");
        auto& opened = engine::Platform::Current().openedUrls;
        runner.Emit(JsonLine({{"opened", opened}}));
        opened.clear();
        return CommandResult::Done();
    });
    // Takes over the game's dump, so one line still tells the whole state.
    auto notices = std::make_shared<NoticeRecorder>();
    // The shared pointer keeps one recorder alive for as long as the handler, and lets the handler
    // be copied as std::function requires. `dump settings` and `dump opened` are still found first
    // as two-word names; an unknown second word lands here and fails the count check.
    runner.AddCommand("dump", [&runner, notices](const ScriptLine& l) {
        if (l.words.size() != 1)
            return CommandResult::Failed("expected 'dump' or 'dump settings'");
        ordered_json dump = GameDump();
        // Adds the shop's keys to the game's object, replacing any of the same name.
        dump.update(ShopDump(*notices));
        runner.Emit(JsonLine(dump));
        return CommandResult::Done();
    });
}
