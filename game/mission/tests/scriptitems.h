// Scripted conditions and actions as a level's event list holds them: made from the staged
// grammar's templates with the given value texts, for the tests of the factories and of the
// classes they make.
#pragma once

#include "dString.h"
#include "eaIdent.h"
#include "eaLogicKinds.h"
#include "eaPlotwright.h"
#include "eaTemplateKinds.h"
#include "mission/gamelists.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace missiontest {

class scriptItems {
  public:
    scriptItems() {
        const std::string file = std::string(JX_STAGE_DIR) + "/grammar/jx.grm";
        loaded = !grammar.init(file.c_str(), nullptr, nullptr);
    }
    ~scriptItems() {
        // The game's lists go first: their objects may point into the model.
        deleteAllGameActions();
        deleteAllGameConditions();
    }

    // A condition or action of the ident with the values in slot order (fewer leave the later
    // slots empty); null when the grammar has no such template.
    eaCCondition* condition(const char* ident, const std::vector<std::string>& values) {
        auto* type = static_cast<eaCConditionTemplate*>(
            grammar.conditionTemplates.searchByIdent(eaCIdent(ident)));
        if (!type)
            return nullptr;
        auto* made = new eaCCondition(type);
        fill(*made, values);
        conditions.emplace_back(made);
        return made;
    }
    eaCAction* action(const char* ident, const std::vector<std::string>& values) {
        auto* type =
            static_cast<eaCActionTemplate*>(grammar.actionTemplates.searchByIdent(eaCIdent(ident)));
        if (!type)
            return nullptr;
        auto* made = new eaCAction(type);
        fill(*made, values);
        actions.emplace_back(made);
        return made;
    }

    eaCPlotwright grammar;
    bool loaded = false;

  private:
    static void fill(eaCLogic& logic, const std::vector<std::string>& values) {
        for (unsigned i = 0; i < logic.getNumSlots(); ++i)
            logic.remove(i);
        for (size_t i = 0; i < values.size(); ++i)
            logic.set(new dCString(values[i].c_str()), unsigned(i));
    }
    std::vector<std::unique_ptr<eaCCondition>> conditions;
    std::vector<std::unique_ptr<eaCAction>> actions;
};

} // namespace missiontest
