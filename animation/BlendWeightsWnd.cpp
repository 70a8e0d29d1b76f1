/*
 * Keeps one row of controls per blend shape in step with the weights, records and names held by
 * theApp. Refresh adds missing rows and has ShowRow repaint each from the model, so a row's index
 * is also its slot number. Slider moves reach OnHScroll and typed text reaches OnCommand; both
 * find the row by the control's address and pass a changed weight to SetWeight, which updates the
 * model, the form's slider, the row and the head in that order. m_nUpdating marks text set by the
 * window itself, so that it is not taken for typing. Attach supplies the form's sliders and the
 * redraw callback, and without them those steps are skipped.
 */
#include "BlendWeightsWnd.h"

#include "BlendShape.h"
#include "BlendShapeListBox.h"
#include "Resource.h"
#include "VelmoraApp.h"
#include "WinApp.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr char kSection[] = "Blend Shape Weights";

// The weight of a slider position, as the form's sliders give it: the product in double
// precision, stored in single.
float WeightOfPos(int pos)
{
    // 0.01f is slightly below 0.01, yet position 100 still gives exactly 1.0f, because the product
    // rounds up when stored in single precision.
    return static_cast<float>(static_cast<double>(pos) * static_cast<double>(0.01f));
}

int PosOfWeight(float weight)
{
    return static_cast<int>(std::lround(std::clamp(static_cast<double>(weight), 0.0, 1.0) * 100.0));
}

// Null for a slot past the last blend shape. Only the upper end is tested, so slot must not be
// negative.
BlendShape* RecordOf(int slot)
{
    return slot < theApp.m_blendShapes.GetSize()
               ? static_cast<BlendShape*>(theApp.m_blendShapes[slot])
               : nullptr;
}

// A blend shape made for a head of another vertex count moves none of this head.
bool MovesHead(int slot)
{
    const BlendShape* shape = RecordOf(slot);
    // A shape with no deltas at all counts as moving the head, so it is not reported as made for
    // another vertex count.
    return shape && (theApp.m_blendVertexCounts[slot] > 0 || shape->m_nVertexDeltas == 0);
}
} // namespace

// Builds the text from whole hundredths, so no locale's decimal separator gets in: 0.05 becomes 5,
// then "0" and "05". A weight out of range shows as 0.00 or 1.00.
CString FormatBlendWeight(float weight)
{
    const int hundredths = PosOfWeight(weight);
    CString text;
    text.Format("%d.%02d", hundredths / 100, hundredths % 100);
    return text;
}

// Blanks and tabs around the number are dropped, and what remains must be a number to its last
// character: "0,5" stops at the comma and is refused. On false, weight is left as it was.
bool ParseBlendWeight(const CString& text, float& weight)
{
    std::string s = text.str();
    const size_t first = s.find_first_not_of(" \t");
    const size_t last = s.find_last_not_of(" \t");
    if (first == std::string::npos)
    {
        return false;
    }
    s = s.substr(first, last - first + 1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The range test is written as a negated "inside" because from_chars accepts "nan", for which
    // both comparisons are false.
    if (error != std::errc() || end != s.data() + s.size() || !(value >= 0.0 && value <= 1.0))
    {
        return false;
    }
    weight = static_cast<float>(value);
    return true;
}

CBlendWeightsWnd::CBlendWeightsWnd() : CDialog(IDD_BLEND_WEIGHTS, nullptr) {}

CBlendWeightsWnd::~CBlendWeightsWnd()
{
    // Destroying the window here, while the object is still a CBlendWeightsWnd, lets a virtual
    // OnDestroy call reach this class and find its members alive.
    if (IsWindow())
    {
        DestroyWindow();
    }
}

// The list and the sliders are kept as plain pointers, so they must outlive their use here.
// formSliders must have three entries, though an entry may be null.
void CBlendWeightsWnd::Attach(CBlendShapeListBox* list, CSliderCtrl* formSliders[3],
                              std::function<void()> redraw)
{
    m_pList = list;
    for (int i = 0; i < 3; ++i)
    {
        m_formSliders[i] = formSliders[i];
    }
    m_redraw = std::move(redraw);
}

void CBlendWeightsWnd::Open(CWnd* owner)
{
    // Closing only hides the window, so placement runs once; a later Open finds it where the user
    // left it.
    if (!IsWindow())
    {
        if (!Create(IDD_BLEND_WEIGHTS, owner))
        {
            return;
        }
        CWinApp* app = AfxGetApp();
        const CString left = app ? app->GetProfileString(kSection, "Left", "") : CString();
        const CString top = app ? app->GetProfileString(kSection, "Top", "") : CString();
        CRect client;
        GetClientRect(&client);
        // The empty default tells "never saved" from a saved 0, and both values are needed before
        // the remembered place is used.
        if (!left.IsEmpty() && !top.IsEmpty())
        {
            MoveWindow(std::atoi(left), std::atoi(top), client.Width(), client.Height(), FALSE);
        }
        else if (owner)
        {
            // Beside the main window when the screen has room there; else over the head
            // view's right, clear of the form's lists.
            CRect frame;
            owner->GetWindowRect(&frame);
            MoveWindow(frame.right + 8, frame.top + 60, client.Width(), client.Height(), FALSE);
            CRect placed;
            GetWindowRect(&placed);
            // The position is read back because the window may not have landed where asked. With
            // frame.right 1000 the request is 1008; if the result is under 1000, a 400 wide window
            // goes to 1000 - 400 - 190 = 410.
            if (placed.left < frame.right)
            {
                MoveWindow(frame.right - client.Width() - 190, frame.top + 90, client.Width(),
                           client.Height(), FALSE);
            }
        }
    }
    Refresh();
    ShowWindow(SW_SHOW);
    SetFocus();
    if (GetRowCount() > 0)
    {
        GetRowSlider(0)->SetFocus();
    }
}

BOOL CBlendWeightsWnd::OnInitDialog()
{
    CDialog::OnInitDialog();
    CWnd* placeholder = GetDlgItem(IDC_WEIGHTS_PANE);
    CRect area(7, 30, 400, 300);
    // The template's placeholder only supplies the area: its screen rectangle is converted to this
    // window's coordinates, then it is hidden and the scrolling pane takes its place and its ID.
    if (placeholder)
    {
        placeholder->GetWindowRect(&area);
        ScreenToClient(&area);
        placeholder->ShowWindow(SW_HIDE);
    }
    // A row is as high as a button of the template and a little room.
    if (CWnd* button = GetDlgItem(IDC_WEIGHTS_ZERO_ALL))
    {
        CRect buttonRect;
        button->GetClientRect(&buttonRect);
        // Set before Refresh, since AddRow lays out rows with it. A button 23 high gives 31; one
        // 12 high gives the minimum, 22.
        m_nRowHeight = std::max(22, static_cast<int>(buttonRect.Height()) + 8);
    }
    m_pane.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, area, this, IDC_WEIGHTS_PANE);
    Refresh();
    return TRUE;
}

// Appends the row for slot, which must equal the current row count, since both the vertical
// position and later lookups rely on that. The controls are children of m_pane, so the pane has to
// exist first.
void CBlendWeightsWnd::AddRow(int slot)
{
    auto row = std::make_unique<CRow>();
    CRect pane;
    m_pane.GetClientRect(&pane);
    // For a pane 400 wide and h = 24: width 380, slot 30, value 52, name (380 - 82) * 2 / 5 = 119,
    // slider from 157 to 324, value from 328 to 380.
    const int width = std::max(320, static_cast<int>(pane.Width()) - 20);
    const int h = m_nRowHeight;
    const int y = slot * h + 2;
    const int slotWidth = h + 6;
    const int valueWidth = h * 2 + 4;
    const int nameWidth = (width - slotWidth - valueWidth) * 2 / 5;
    const int sliderX = slotWidth + nameWidth + 8;
    const int sliderWidth = width - sliderX - valueWidth - 4;
    const DWORD kChild = WS_CHILD | WS_VISIBLE;
    row->m_slot.Create(kChild | ES_READONLY | ES_RIGHT, CRect(2, y, slotWidth - 2, y + h - 4),
                       &m_pane, IDC_WEIGHT_ROW_SLOT);
    row->m_name.Create(kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                       CRect(slotWidth, y, slotWidth + nameWidth, y + h - 4), &m_pane,
                       IDC_WEIGHT_ROW_NAME);
    row->m_slider.Create(kChild | WS_TABSTOP | TBS_BOTH | TBS_NOTICKS,
                         CRect(sliderX, y, sliderX + sliderWidth, y + h - 4), &m_pane,
                         IDC_WEIGHT_ROW_SLIDER);
    row->m_value.Create(kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_RIGHT,
                        CRect(width - valueWidth, y, width, y + h - 4), &m_pane,
                        IDC_WEIGHT_ROW_VALUE);
    CString number;
    number.Format("%d", slot);
    ++m_nUpdating;
    row->m_slot.SetWindowText(number);
    --m_nUpdating;
    m_rows.push_back(std::move(row));
    // The scroll range grows with each row: three rows of 24 need a height of 76.
    m_pane.SetContentSize(width + 4, static_cast<int>(m_rows.size()) * h + 4);
}

// Copies the model into one existing row; it never writes to the model, so it can be called after
// any change.
void CBlendWeightsWnd::ShowRow(int slot)
{
    CRow& row = *m_rows[static_cast<size_t>(slot)];
    const BlendShape* shape = RecordOf(slot);
    const CString name = shape ? shape->m_name : CString();
    // A counter rather than a flag, so nested updates stay marked until the outermost one ends.
    ++m_nUpdating;
    // Text is written only when it differs, which leaves a name being typed undisturbed.
    if (row.m_name.GetWindowText() != name)
    {
        row.m_name.SetWindowText(name);
    }
    const float weight = theApp.m_blendWeights[slot];
    row.m_slider.SetPos(PosOfWeight(weight));
    float shown = 0.0f;
    // Text that already means the same hundredth stays as typed: "0.5" is not turned into "0.50"
    // under the user's caret. Unreadable text is replaced.
    if (!ParseBlendWeight(row.m_value.GetWindowText(), shown) || PosOfWeight(shown) != PosOfWeight(weight))
    {
        row.m_value.SetWindowText(FormatBlendWeight(weight));
    }
    --m_nUpdating;
    CString tip = shape ? shape->m_fileName : CString();
    if (!MovesHead(slot))
    {
        tip += "\nThis blend shape was made for a head of another vertex count: it does not "
               "move this head.";
    }
    CString slotText;
    slotText.Format("%d", slot);
    // A nameless shape is announced by its number, such as "slot 4".
    const CString accessible = name.IsEmpty() ? CString("slot ") + slotText : name;
    for (CWnd* control : {static_cast<CWnd*>(&row.m_slot), static_cast<CWnd*>(&row.m_name),
                          static_cast<CWnd*>(&row.m_slider), static_cast<CWnd*>(&row.m_value)})
    {
        control->SetToolTipText(tip);
    }
    row.m_name.SetAccessibleName(accessible + ": name");
    row.m_slider.SetAccessibleName(accessible);
    row.m_value.SetAccessibleName(accessible + ": weight");
    row.m_slot.SetAccessibleName(accessible + ": slot");
    // Only the weight controls are disabled; the name can still be edited.
    row.m_slider.EnableWindow(MovesHead(slot) ? TRUE : FALSE);
    row.m_value.EnableWindow(MovesHead(slot) ? TRUE : FALSE);
}

// Rows are added but not removed here. A row beyond the last blend shape has no record, so ShowRow
// empties its name and disables its weight controls.
void CBlendWeightsWnd::Refresh()
{
    if (!IsWindow())
    {
        return;
    }
    const int count = theApp.m_blendShapes.GetSize();
    while (GetRowCount() < count)
    {
        AddRow(GetRowCount());
    }
    for (int slot = 0; slot < GetRowCount(); ++slot)
    {
        ShowRow(slot);
    }
    if (CWnd* header = GetDlgItem(IDC_WEIGHTS_HEADER))
    {
        CString text;
        if (count == 0)
        {
            text = "No blend shapes yet: add some with Blend Shapes, Add Blend Shapes...";
        }
        else
        {
            text.Format("%d blend %s: slot, name, weight", count, count == 1 ? "shape" : "shapes");
            int still = 0;
            for (int slot = 0; slot < count; ++slot)
            {
                still += MovesHead(slot) ? 0 : 1;
            }
            if (still > 0)
            {
                CString note;
                note.Format("; %d made for a head of another vertex count %s not move this one",
                            still, still == 1 ? "does" : "do");
                text += note;
            }
        }
        header->SetWindowText(text);
    }
}

// Does not redraw or touch the form's sliders, as the caller has made the change. A slot without a
// row yet is ignored; its row reads the model when it is added.
void CBlendWeightsWnd::WeightChanged(int slot)
{
    if (IsWindow() && slot >= 0 && slot < GetRowCount())
    {
        ShowRow(slot);
    }
}

void CBlendWeightsWnd::SetWeight(int slot, float weight)
{
    if (slot < 0 || slot >= kMaxBlendShapes)
    {
        return;
    }
    // The model comes first because ShowRow reads the weight back from it.
    theApp.m_blendWeights[slot] = weight;
    // Only slots 0 to 2 have a slider on the form.
    if (slot < 3 && m_formSliders[slot] && m_formSliders[slot]->IsWindow())
    {
        m_formSliders[slot]->SetPos(PosOfWeight(weight));
    }
    if (slot < GetRowCount())
    {
        ShowRow(slot);
    }
    if (m_redraw)
    {
        m_redraw();
    }
}

// Clears all weights before one Refresh and one redraw, where SetWeight would redraw the head for
// each slot. It also works before the window exists, as Refresh then returns at once.
void CBlendWeightsWnd::ZeroAll()
{
    for (int slot = 0; slot < theApp.m_blendShapes.GetSize(); ++slot)
    {
        theApp.m_blendWeights[slot] = 0.0f;
        if (slot < 3 && m_formSliders[slot] && m_formSliders[slot]->IsWindow())
        {
            m_formSliders[slot]->SetPos(0);
        }
    }
    Refresh();
    if (m_redraw)
    {
        m_redraw();
    }
}

// Compares addresses, which stay valid as m_rows grows because each row is allocated on its own.
// Gives -1 for a control of no row.
int CBlendWeightsWnd::RowOf(const CWnd* control) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
    {
        const CRow& row = *m_rows[i];
        if (control == &row.m_slider || control == &row.m_value || control == &row.m_name ||
            control == &row.m_slot)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CBlendWeightsWnd::OnHScroll(UINT code, UINT /*pos*/, CWnd* scrollBar)
{
    const int slot = RowOf(scrollBar);
    // These two codes mark the end of a move whose steps have already been handled.
    if (slot < 0 || code == SB_ENDSCROLL || code == SB_THUMBPOSITION)
    {
        return;
    }
    // Drags and keys alike: the thumb's new place is the weight.
    auto* slider = static_cast<CSliderCtrl*>(scrollBar);
    const float weight = WeightOfPos(slider->GetPos());
    // A key pressed at the end of the range leaves the weight as it is and costs no redraw.
    if (weight != theApp.m_blendWeights[slot])
    {
        SetWeight(slot, weight);
    }
    m_pane.EnsureVisible(scrollBar);
}

BOOL CBlendWeightsWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT code = HIWORD(wParam);
    // EN_CHANGE caused by ShowRow or AddRow arrives with m_nUpdating above 0 and goes to the base
    // class instead.
    if (code == EN_CHANGE && m_nUpdating == 0)
    {
        auto* sender = reinterpret_cast<CWnd*>(lParam);
        // Every row uses the same control IDs, so the sender's address, passed in lParam, has to
        // identify the row.
        const int slot = RowOf(sender);
        if (slot >= 0)
        {
            CRow& row = *m_rows[static_cast<size_t>(slot)];
            if (sender == &row.m_value)
            {
                float weight = 0.0f;
                // Text that is no weight, such as an emptied field, is left alone so the user can
                // go on typing; the slot keeps its last weight.
                if (ParseBlendWeight(row.m_value.GetWindowText(), weight) &&
                    weight != theApp.m_blendWeights[slot])
                {
                    SetWeight(slot, weight);
                }
            }
            else if (sender == &row.m_name && m_pList)
            {
                BlendShape* shape = RecordOf(slot);
                if (shape && shape->m_name != row.m_name.GetWindowText())
                {
                    m_pList->RenameBlendShape(shape, row.m_name.GetWindowText());
                    // Brings the accessible names in line with the new name.
                    ShowRow(slot);
                }
            }
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CBlendWeightsWnd::OnCmdMsg(UINT id, int code)
{
    if (id == IDC_WEIGHTS_ZERO_ALL)
    {
        if (code == CN_COMMAND)
        {
            ZeroAll();
        }
        // The button's other notifications are consumed too, without any effect.
        return TRUE;
    }
    return CDialog::OnCmdMsg(id, code);
}

// The base class is not called, so the window and its rows survive for the next Open.
void CBlendWeightsWnd::OnCancel()
{
    SavePlace();
    ShowWindow(SW_HIDE);
}

void CBlendWeightsWnd::OnOK()
{
    // Enter in a field has set its value already; the window stays.
}

void CBlendWeightsWnd::OnDestroy()
{
    // A hidden window had its place saved by OnCancel.
    if (IsWindowVisible())
    {
        SavePlace();
    }
    m_rows.clear();
    CDialog::OnDestroy();
}

// Stores screen coordinates as decimal text, the form Open reads back.
void CBlendWeightsWnd::SavePlace()
{
    CWinApp* app = AfxGetApp();
    if (!app || !IsWindow())
    {
        return;
    }
    CRect frame;
    GetWindowRect(&frame);
    CString left;
    CString top;
    left.Format("%d", static_cast<int>(frame.left));
    top.Format("%d", static_cast<int>(frame.top));
    app->WriteProfileString(kSection, "Left", left);
    app->WriteProfileString(kSection, "Top", top);
}

// This getter and the three below return null for a slot without a row. The row owns the control,
// so the pointer is good only until OnDestroy clears m_rows.
CSliderCtrl* CBlendWeightsWnd::GetRowSlider(int slot) const
{
    return slot >= 0 && slot < GetRowCount() ? &m_rows[static_cast<size_t>(slot)]->m_slider
                                             : nullptr;
}

CEdit* CBlendWeightsWnd::GetRowValue(int slot) const
{
    return slot >= 0 && slot < GetRowCount() ? &m_rows[static_cast<size_t>(slot)]->m_value
                                             : nullptr;
}

CEdit* CBlendWeightsWnd::GetRowName(int slot) const
{
    return slot >= 0 && slot < GetRowCount() ? &m_rows[static_cast<size_t>(slot)]->m_name
                                             : nullptr;
}

CEdit* CBlendWeightsWnd::GetRowSlot(int slot) const
{
    return slot >= 0 && slot < GetRowCount() ? &m_rows[static_cast<size_t>(slot)]->m_slot
                                             : nullptr;
}
