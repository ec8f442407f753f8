#pragma once

#include <string>

#include "Deposit/Input/BaseCell.h"
#include "Engine/UI/Graphic.h"

// The row under a form field: a right or a wrong mark with a message.
class NoticePanel : public BaseCell {
  public:
    explicit NoticePanel(engine::GameObject* element);

    engine::Ref<engine::Text> text_desc;
    engine::Ref<engine::GameObject> gob_w;
    engine::Ref<engine::GameObject> gob_r;

    void Clear();
    void SetR(const std::string& message);
    void SetW(const std::string& message);

  private:
    void Show(bool right, const std::string& message);
};
