// CBlendWeightsWnd: the Blend Shape Weights window (template 140), modeless beside the
// main window. One row per blend shape in slot order: the slot number, the name (which
// can be edited: the record and the form's list entry follow), a slider 0 to 100 and a
// field 0.00 to 1.00 kept in step, and the file's name as the row's tooltip. Moving the
// slider (dragging, or its keys: arrows, Page Up/Down, Home/End) or typing a number in
// the field sets that slot's weight and redraws the head at once. Zero All sets every
// weight to 0. Rows 0 to 2 and the form's three sliders show the same weight: a change
// here moves the form's thumb without a notification, and the form tells the window of
// its own drags (WeightChanged). A blend shape that does not move the head now (made for
// a head of another vertex count) says so in its row. Every slider and field is named,
// for assistive technology, after its blend shape.
//
//   wnd.Attach(&list, formSliders, [&] { head.Invalidate(); });
//   wnd.Open(mainFrame);        // creates it the first time, at its remembered place
//   wnd.Refresh();              // after blend shapes were added or the head changed
//
// Closing (Close, Escape, the title bar) hides the window; its place is kept in the
// profile ([Blend Shape Weights] Left, Top) when it is hidden or destroyed.
#pragma once

#include "Controls.h"
#include "Dialog.h"

#include <functional>
#include <memory>
#include <vector>

class CBlendShapeListBox;

class CBlendWeightsWnd : public CDialog
{
public:
    CBlendWeightsWnd();
    ~CBlendWeightsWnd() override;

    void Attach(CBlendShapeListBox* list, CSliderCtrl* formSliders[3],
                std::function<void()> redraw);
    // Shows the window, creating it the first time with owner as its parent.
    void Open(CWnd* owner);
    // Adds rows for blend shapes added since, and updates every row from the model.
    void Refresh();
    // The weight of slot changed elsewhere (a form slider): the row follows.
    void WeightChanged(int slot);
    void ZeroAll();

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    CSliderCtrl* GetRowSlider(int slot) const;
    CEdit* GetRowValue(int slot) const;
    CEdit* GetRowName(int slot) const;
    CEdit* GetRowSlot(int slot) const;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnCmdMsg(UINT id, int code) override;
    void OnHScroll(UINT code, UINT pos, CWnd* scrollBar) override;
    void OnDestroy() override;

private:
    struct CRow
    {
        CEdit m_slot;
        CEdit m_name;
        CSliderCtrl m_slider;
        CEdit m_value;
    };

    void AddRow(int slot);
    void ShowRow(int slot);
    // Sets slot's weight, redraws, and brings every other view of it in step.
    void SetWeight(int slot, float weight);
    void SavePlace();
    int RowOf(const CWnd* control) const;

    std::vector<std::unique_ptr<CRow>> m_rows;
    CScrollPane m_pane;
    CBlendShapeListBox* m_pList = nullptr;
    CSliderCtrl* m_formSliders[3] = {nullptr, nullptr, nullptr};
    std::function<void()> m_redraw;
    int m_nRowHeight = 24;
    int m_nUpdating = 0; // the window's own changes of its fields
};

// A weight as the field shows it: "0.37", whatever the locale.
CString FormatBlendWeight(float weight);
// The field's text as a weight: true and weight set for a number from 0 to 1.
bool ParseBlendWeight(const CString& text, float& weight);
