// CCommandMap: a class's command handlers by id, the one way OnCmdMsg finds them.
//
//   BOOL CMyView::OnCmdMsg(UINT id, int code)
//   {
//       static const CCommandMap<CMyView> kCommands = {
//           {ID_FACE_SHAPE, &CMyView::OnFaceShape},
//           {ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, &OpenRecent, &HasRecent},
//       };
//       return kCommands.Dispatch(*this, id, code) || CFormView::OnCmdMsg(id, code);
//   }
//
// Dispatch answers as the framework's routing does: for an id the map has, CN_COMMAND
// runs the handler and returns TRUE, CN_UPDATE_COMMAND_UI returns TRUE without running
// it (the command is enabled). An entry with an availability check handles its ids only
// while the check says so; otherwise, and for an id the map lacks, Dispatch returns FALSE
// and the caller routes the command on. A handler that is virtual runs the override.
#pragma once

#include "Messages.h"

#include <initializer_list>
#include <vector>

template <class T> class CCommandMap
{
public:
    using Handler = void (T::*)();
    // For handlers that need the id (a range of ids) or work on the target from outside.
    using IdHandler = void (*)(T& target, UINT id);
    using Availability = BOOL (*)(const T& target, UINT id);

    struct Entry
    {
        Entry(UINT id, Handler handler) : m_nFirst(id), m_nLast(id), m_pfn(handler) {}
        Entry(UINT id, IdHandler handler, Availability available = nullptr)
            : m_nFirst(id), m_nLast(id), m_pfnId(handler), m_pfnAvailable(available)
        {
        }
        Entry(UINT first, UINT last, IdHandler handler, Availability available = nullptr)
            : m_nFirst(first), m_nLast(last), m_pfnId(handler), m_pfnAvailable(available)
        {
        }

        UINT m_nFirst;
        UINT m_nLast;
        Handler m_pfn = nullptr;
        IdHandler m_pfnId = nullptr;
        Availability m_pfnAvailable = nullptr;
    };

    CCommandMap(std::initializer_list<Entry> entries) : m_entries(entries) {}

    BOOL Dispatch(T& target, UINT id, int code) const
    {
        for (const Entry& entry : m_entries)
        {
            if (id < entry.m_nFirst || id > entry.m_nLast)
            {
                continue;
            }
            if (entry.m_pfnAvailable && !entry.m_pfnAvailable(target, id))
            {
                return FALSE;
            }
            if (code == CN_COMMAND)
            {
                if (entry.m_pfn)
                {
                    (target.*entry.m_pfn)();
                }
                else
                {
                    entry.m_pfnId(target, id);
                }
            }
            return TRUE;
        }
        return FALSE;
    }

private:
    std::vector<Entry> m_entries;
};
