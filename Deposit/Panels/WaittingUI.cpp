/*
 * Keeps one waiting element per wait name, cloned from a template and switched on and off rather
 * than rebuilt. Show looks the name up through LiveCell, which drops an entry whose object is
 * gone, and calls CreateCell only when nothing usable is left. The vector and the map hold copies
 * of the same Cell, so they have to change together: the vector keeps creation order for
 * VisibleNames, the map finds a name. _Awake must run first, since it finds the template.
 */
#include "Deposit/Panels/WaittingUI.h"

#include <algorithm>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"

void WaittingUI::_Awake() {
    cells.clear();
    usedCells.clear();
    cellTemp = gameObject()->Find(kTemplateName);
    if (cellTemp)
        cellTemp->SetActive(false);
    else
        engine::Log::Warning(std::string("WaittingUI: the overlay has no child ") + kTemplateName +
                             "; give it one, or no waiting element can be shown");
}

WaittingUI::Cell* WaittingUI::LiveCell(const std::string& waitName) {
    auto it = usedCells.find(waitName);
    if (it == usedCells.end())
        return nullptr;
    if (it->second.gameObject && !it->second.gameObject->IsDestroyRequested())
        return &it->second;
    // Its parent took it along when it was destroyed; a fresh one takes its place.
    const engine::GameObject* gone = it->second.gameObject.get();
    // The pointer may be null by now, so the test also sweeps out cells whose Ref reads as empty.
    std::erase_if(cells,
                  [gone](const Cell& c) { return !c.gameObject || c.gameObject.get() == gone; });
    usedCells.erase(it);
    return nullptr;
}

WaittingUI::Cell& WaittingUI::CreateCell(const std::string& waitName, engine::GameObject* parent) {
    engine::GameObject* under = parent && !parent->IsDestroyRequested() ? parent : gameObject();
    engine::GameObject* copy = gameObject()->engine().Instantiate(*cellTemp, &under->transform());
    // Named after the parent, not the wait name: under an object "Buy" the copy becomes
    // "Waitting_Buy".
    copy->name = kCellPrefix + under->name;
    Cell cell;
    cell.rectTransform = &copy->transform();
    cell.gameObject = copy;
    engine::GameObject* textObject = copy->Find(kTextPath);
    cell.text_desc = textObject ? textObject->GetComponent<engine::Text>() : nullptr;
    copy->SetActive(true);
    cells.push_back(cell);
    // The reference points into the map, where adding other names does not move it; one into the
    // vector could dangle after the next push_back.
    return usedCells[waitName] = cell;
}

void WaittingUI::Show(const std::string& waitName, engine::GameObject* parent,
                      const std::string& text) {
    Cell* cell = LiveCell(waitName);
    // The parent counts only on creation; an element that already exists stays where it was first
    // put.
    if (!cell) {
        if (!cellTemp)
            return;
        cell = &CreateCell(waitName, parent);
    }
    cell->gameObject->SetActive(true);
    if (!cell->text_desc)
        return;
    engine::GameObject* textObject = cell->text_desc->gameObject();
    // An empty text hides the label and leaves its old string in place.
    textObject->SetActive(!text.empty());
    if (!text.empty())
        cell->text_desc->text = text;
}

void WaittingUI::Show(engine::GameObject* parent, const std::string& text) {
    if (!parent) {
        engine::Log::Warning("WaittingUI: Show without a wait name needs a parent to name it");
        return;
    }
    Show(parent->name, parent, text);
}

void WaittingUI::Hide(const std::string& waitName) {
    if (Cell* cell = LiveCell(waitName))
        cell->gameObject->SetActive(false);
}

std::vector<std::string> WaittingUI::VisibleNames() const {
    std::vector<std::string> names;
    for (const Cell& cell : cells) {
        if (!cell.gameObject || !cell.gameObject->activeInHierarchy())
            continue;
        for (const auto& [name, used] : usedCells)
            if (used.gameObject.get() == cell.gameObject.get())
                names.push_back(name);
    }
    return names;
}
