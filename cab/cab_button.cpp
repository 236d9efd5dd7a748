// TCabButton stand-in: binding by name, the stored state and the visibility of its two sub-models.
#include "cab/cab_button.h"

#include "resources/model3d.h"
#include "resources/submodel.h"

bool TCabButton::Init(std::string const &name, TModel3d *model, bool state)
{
    if (model == nullptr) {
        return false;
    }
    SubmodelOn = model->FindSubModel(name + "_on");
    SubmodelOff = model->FindSubModel(name + "_off");
    State = state;
    show();
    return HasParts();
}

void TCabButton::Turn(bool state)
{
    if (state == State) {
        return;
    }
    State = state;
    show();
}

void TCabButton::show()
{
    if (SubmodelOn != nullptr) {
        SubmodelOn->visible = State ? 1 : 0;
    }
    if (SubmodelOff != nullptr) {
        SubmodelOff->visible = State ? 0 : 1;
    }
}
