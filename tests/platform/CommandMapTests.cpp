/*
 * Checks how a table of command ids answers messages, both when a command is to run and when its
 * availability is merely asked for. The target passes each message from OnCmdMsg to Dispatch along
 * with itself, and its handlers append to m_ran, so a test can tell an answer from a call.
 */
#include "CommandMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class CTarget
{
public:
    virtual ~CTarget() = default;
    virtual void OnPlain() { m_ran.push_back(1); }

    BOOL OnCmdMsg(UINT id, int code)
    {
        // One map serves all targets, so handlers and the availability check receive the target as
        // an argument. The second entry covers ids 10 to 19 inclusive, and its last function
        // decides for each id: with m_nItemEnd at 13, 12 is available and 13 is not.
        static const CCommandMap<CTarget> kCommands = {
            {1, &CTarget::OnPlain},
            {10, 19, [](CTarget& target, UINT item) { target.m_ran.push_back(item); },
             [](const CTarget& target, UINT item) -> BOOL { return item < target.m_nItemEnd; }},
        };
        return kCommands.Dispatch(*this, id, code);
    }

    std::vector<UINT> m_ran;
    UINT m_nItemEnd = 13; // items 10, 11 and 12 exist
};

class CDerived : public CTarget
{
public:
    void OnPlain() override { m_ran.push_back(100); }
};
} // namespace

TEST(CommandMapTest, AnswersAsTheRoutingDoes)
{
    struct Case
    {
        const char* name;
        UINT id;
        int code;
        BOOL handled;
        std::vector<UINT> ran;
    };
    const Case cases[] = {
        {"command runs its handler", 1, CN_COMMAND, TRUE, {1}},
        {"update only answers", 1, CN_UPDATE_COMMAND_UI, TRUE, {}},
        {"unknown id", 2, CN_COMMAND, FALSE, {}},
        {"unknown id, update", 2, CN_UPDATE_COMMAND_UI, FALSE, {}},
        {"range gets its id", 12, CN_COMMAND, TRUE, {12}},
        {"range, first id", 10, CN_COMMAND, TRUE, {10}},
        {"range, available, update", 11, CN_UPDATE_COMMAND_UI, TRUE, {}},
        {"range, not available", 13, CN_COMMAND, FALSE, {}},
        {"range, not available, update", 19, CN_UPDATE_COMMAND_UI, FALSE, {}},
        {"past the range", 20, CN_COMMAND, FALSE, {}},
    };
    for (const Case& c : cases)
    {
        // A new target for each row keeps m_ran free of earlier calls.
        CTarget target;
        EXPECT_EQ(target.OnCmdMsg(c.id, c.code), c.handled) << c.name;
        EXPECT_EQ(target.m_ran, c.ran) << c.name;
    }
}

TEST(CommandMapTest, AVirtualHandlerRunsTheOverride)
{
    CDerived derived;
    EXPECT_TRUE(derived.OnCmdMsg(1, CN_COMMAND));
    EXPECT_EQ(derived.m_ran, std::vector<UINT>{100});
}
