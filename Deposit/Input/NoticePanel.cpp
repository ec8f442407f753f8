/*
 * Runs a notice row: the constructor looks up its parts once, and each message then shows the row
 * with one mark on and the other off.
 */
#include "Deposit/Input/NoticePanel.h"

NoticePanel::NoticePanel(engine::GameObject* element) : BaseCell(element) {
    if (!gameObject())
        return;
    // A part that is not found stays null, and Show skips it.
    if (auto* text = gameObject()->Find("Text"))
        text_desc = text->GetComponent<engine::Text>();
    gob_w = gameObject()->Find("W");
    gob_r = gameObject()->Find("R");
}

void NoticePanel::Clear() {
    SetActiveSelf(false);
}

void NoticePanel::SetR(const std::string& message) {
    Show(true, message);
}

void NoticePanel::SetW(const std::string& message) {
    Show(false, message);
}

void NoticePanel::Show(bool right, const std::string& message) {
    SetActiveSelf(true);
    if (gob_r)
        gob_r->SetActive(right);
    if (gob_w)
        gob_w->SetActive(!right);
    if (text_desc)
        text_desc->text = message;
}
