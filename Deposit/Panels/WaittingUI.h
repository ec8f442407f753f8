#pragma once

#include <map>
#include <string>
#include <vector>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Graphic.h"
#include "Util/InstanceMonoBase.h"

// The waiting overlay: one element per wait name, made on first use from the hidden child
// "CellTemp" and reused afterwards, shown while a request of that name is in flight. How an
// element looks, and whether it blocks touches, is the template's business.
class WaittingUI : public InstanceMonoBase<WaittingUI> {
    ENGINE_COMPONENT(WaittingUI)
  public:
    static constexpr const char* kTemplateName = "CellTemp";
    static constexpr const char* kTextPath = "Content/Text";
    static constexpr const char* kCellPrefix = "Waitting_";

    struct Cell {
        engine::Transform* rectTransform = nullptr;
        engine::Ref<engine::GameObject> gameObject;
        engine::Ref<engine::Text> text_desc;
        int status = 0;
    };

    std::vector<Cell> cells;
    std::map<std::string, Cell> usedCells;
    engine::Ref<engine::GameObject> cellTemp;

    // No parent, or one being destroyed, puts the element directly under the overlay (a
    // destroyed parent reads as none through its Ref).
    void Show(const std::string& waitName, engine::GameObject* parent, const std::string& text);
    // The parent's own name is the wait name.
    void Show(engine::GameObject* parent, const std::string& text);
    void Hide(const std::string& waitName);

    // The wait names whose elements are visible now, in the order the elements were made.
    std::vector<std::string> VisibleNames() const;

  protected:
    void _Awake() override;

  private:
    // The registered element of a name, or nothing when it was never made or has gone with a
    // destroyed parent.
    Cell* LiveCell(const std::string& waitName);
    Cell& CreateCell(const std::string& waitName, engine::GameObject* parent);
};
