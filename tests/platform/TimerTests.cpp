// Timers: each ticks at its interval until killed, from outside or from its own handler,
// and a second SetTimer of the same id restarts it.
#include "EventPump.h"
#include "Wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// A window that counts its timers' messages and ends one of them from its handler.
class CTimerWnd : public CWnd
{
public:
    CTimerWnd() { Create(nullptr, "timers", WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0); }
    void OnTimer(UINT_PTR id) override
    {
        m_ticks.push_back(id);
        if (id == m_nOneShot)
        {
            KillTimer(id);
        }
    }
    std::vector<UINT_PTR> m_ticks;
    UINT_PTR m_nOneShot = 0;
};

long Count(const std::vector<UINT_PTR>& ticks, UINT_PTR id)
{
    return std::count(ticks.begin(), ticks.end(), id);
}
} // namespace

TEST(TimerTest, TimersTickUntilKilledAndASecondSetRestartsOne)
{
    CTimerWnd wnd;
    wnd.m_nOneShot = 7;
    EXPECT_EQ(wnd.SetTimer(7, 10), 7u);
    EXPECT_EQ(wnd.SetTimer(8, 10), 8u);
    ASSERT_TRUE(PumpUntil([&] { return Count(wnd.m_ticks, 8) >= 3; }));
    EXPECT_EQ(Count(wnd.m_ticks, 7), 1) << "killed in its handler: no second tick";
    EXPECT_TRUE(wnd.KillTimer(8));
    EXPECT_FALSE(wnd.KillTimer(8));
    const long ticks = Count(wnd.m_ticks, 8);
    PumpFor(60);
    EXPECT_EQ(Count(wnd.m_ticks, 8), ticks);

    // Set again before it fired, a timer waits its new interval from then on.
    wnd.m_ticks.clear();
    wnd.SetTimer(9, 500);
    PumpFor(300);
    wnd.SetTimer(9, 500);
    PumpFor(300);
    EXPECT_EQ(Count(wnd.m_ticks, 9), 0);
    ASSERT_TRUE(PumpUntil([&] { return Count(wnd.m_ticks, 9) == 1; }));

    wnd.DestroyWindow();
    EXPECT_EQ(wnd.SetTimer(10, 10), 0u) << "no window, no timer";
}
