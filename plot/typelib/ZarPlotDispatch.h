/*
 * Maps each dual interface's members to fixed dispatch ids and names, one static table per
 * interface, built once on first use. CComControl<Interface> answers GetIDsOfNames from the
 * table's name lookup and Invoke from its invoke. A late-bound caller therefore depends only on
 * the numbers written here, not on the order of the interface's virtual functions. A getter and a
 * setter entered under the same id and name form one property, readable and writable as in
 * IDispatch. A member with only `put` is write-only and one with only `get` is read-only. Ids hold
 * only within one interface.
 */
#pragma once
// Late binding of the dual interfaces: every member of each interface by its dispatch id, so a
// control reached only through IDispatch answers the same ids as through its virtual table.

#include "platform/com/Dispatch.h"
#include "plot/typelib/ZarPlotTypes.h"

namespace ZAR_PLOTLib {

// Declared but never defined, so only the five specializations below can be used. Any other
// interface fails at link time.
template <class I>
const zar::DispatchTable<I>& DispatchTableOf();

// IChro takes ids 1 through 52 with no gaps.
template <>
inline const zar::DispatchTable<IChro>& DispatchTableOf<IChro>() {
    // A function-local static is initialized once, and that initialization is thread-safe under
    // C++11. Changing a number here breaks any caller that kept the old id.
    static const zar::DispatchTable<IChro> table =
        zar::DispatchTable<IChro>()
            .put(1, "NoDataText", &IChro::put_NoDataText)
            .get(2, "ShowFocusRect", &IChro::get_ShowFocusRect)
            .put(2, "ShowFocusRect", &IChro::put_ShowFocusRect)
            .get(3, "IndexNumber", &IChro::get_IndexNumber)
            .put(3, "IndexNumber", &IChro::put_IndexNumber)
            .method(4, "SetPeakData", &IChro::SetPeakData)
            .get(5, "Filter", &IChro::get_Filter)
            .method(6, "SetTraceInfo", &IChro::SetTraceInfo)
            .method(7, "SetChroPeakData", &IChro::SetChroPeakData)
            .method(8, "Initialize", &IChro::Initialize)
            .method(9, "ShowPositionMarker", &IChro::ShowPositionMarker)
            .method(10, "ShowMSnScans", &IChro::ShowMSnScans)
            .get(11, "InfoID", &IChro::get_InfoID)
            .put(11, "InfoID", &IChro::put_InfoID)
            .get(12, "EnableManualZoom", &IChro::get_EnableManualZoom)
            .put(12, "EnableManualZoom", &IChro::put_EnableManualZoom)
            .method(13, "ShowFocusRectImmediate", &IChro::ShowFocusRectImmediate)
            .get(14, "EnableManualBaselineDrag", &IChro::get_EnableManualBaselineDrag)
            .put(14, "EnableManualBaselineDrag", &IChro::put_EnableManualBaselineDrag)
            .get(15, "EnableManualAddPeakMode", &IChro::get_EnableManualAddPeakMode)
            .put(15, "EnableManualAddPeakMode", &IChro::put_EnableManualAddPeakMode)
            .method(16, "CopyToClipboard", &IChro::CopyToClipboard)
            .method(17, "Draw", &IChro::Draw)
            .get(18, "ShowBorder", &IChro::get_ShowBorder)
            .put(18, "ShowBorder", &IChro::put_ShowBorder)
            .get(19, "FileName", &IChro::get_FileName)
            .put(19, "FileName", &IChro::put_FileName)
            .method(20, "InitializeFilter", &IChro::InitializeFilter)
            .method(21, "InitializeChroInfo", &IChro::InitializeChroInfo)
            .method(22, "SetStyle", &IChro::SetStyle)
            .method(23, "SetLabelling", &IChro::SetLabelling)
            .get(24, "EnableManualDeletePeakMode", &IChro::get_EnableManualDeletePeakMode)
            .put(24, "EnableManualDeletePeakMode", &IChro::put_EnableManualDeletePeakMode)
            .method(25, "SetMarkerPeakData", &IChro::SetMarkerPeakData)
            .method(26, "SetAxisLabels", &IChro::SetAxisLabels)
            .method(27, "SetDetectorLabel", &IChro::SetDetectorLabel)
            .method(28, "SetYAxisLimits", &IChro::SetYAxisLimits)
            .method(29, "SetLeftRightAxesWidths", &IChro::SetLeftRightAxesWidths)
            .method(30, "SetXAxisLimits", &IChro::SetXAxisLimits)
            .method(31, "SetYAxisScaleType", &IChro::SetYAxisScaleType)
            .method(32, "AddTextLabel", &IChro::AddTextLabel)
            .method(33, "ClearTextLabel", &IChro::ClearTextLabel)
            .method(34, "SetTextAnchor", &IChro::SetTextAnchor)
            .method(35, "SetTextAboveGraph", &IChro::SetTextAboveGraph)
            .method(36, "SetTextAlign", &IChro::SetTextAlign)
            .method(37, "SetTextPointer", &IChro::SetTextPointer)
            .method(38, "SetTextPriority", &IChro::SetTextPriority)
            .method(39, "SetTextRotate", &IChro::SetTextRotate)
            .method(40, "SetTextBoxed", &IChro::SetTextBoxed)
            .method(41, "SetHeading", &IChro::SetHeading)
            .method(42, "SetForcedHeading", &IChro::SetForcedHeading)
            .put(43, "ShowTextAtRight", &IChro::put_ShowTextAtRight)
            .put(44, "ShowTextAtLeft", &IChro::put_ShowTextAtLeft)
            .put(45, "ShowAxisAtLeft", &IChro::put_ShowAxisAtLeft)
            .put(46, "ShowXAxis", &IChro::put_ShowXAxis)
            .put(47, "ShowXAxisLabel", &IChro::put_ShowXAxisLabel)
            .put(48, "ShowHeaderText", &IChro::put_ShowHeaderText)
            .method(49, "SetMarkerList", &IChro::SetMarkerList)
            .method(50, "ClearMarkerList", &IChro::ClearMarkerList)
            .method(51, "InitializeMarker", &IChro::InitializeMarker)
            .method(52, "GetTextLabelParams", &IChro::GetTextLabelParams);
    // The reference stays valid for the rest of the program, as the static lives until exit.
    return table;
}

// ISpec takes ids 1 through 34. The same names carry other numbers than on IChro, for example Draw
// is 7 here and 17 there.
template <>
inline const zar::DispatchTable<ISpec>& DispatchTableOf<ISpec>() {
    // Filter (3), FileName (11) and NoDataText (1) are write-only here. On IChro, Filter is
    // read-only and FileName read-write.
    static const zar::DispatchTable<ISpec> table =
        zar::DispatchTable<ISpec>()
            .put(1, "NoDataText", &ISpec::put_NoDataText)
            .get(2, "DataValid", &ISpec::get_DataValid)
            .put(2, "DataValid", &ISpec::put_DataValid)
            .put(3, "Filter", &ISpec::put_Filter)
            .method(4, "SetPeakData", &ISpec::SetPeakData)
            .method(5, "SetScanHeader", &ISpec::SetScanHeader)
            .method(6, "Initialize", &ISpec::Initialize)
            .method(7, "Draw", &ISpec::Draw)
            .get(8, "ShowBorder", &ISpec::get_ShowBorder)
            .put(8, "ShowBorder", &ISpec::put_ShowBorder)
            .method(9, "CopyToClipboard", &ISpec::CopyToClipboard)
            .get(10, "EnableManualZoom", &ISpec::get_EnableManualZoom)
            .put(10, "EnableManualZoom", &ISpec::put_EnableManualZoom)
            .put(11, "FileName", &ISpec::put_FileName)
            .method(12, "InitializeFilter", &ISpec::InitializeFilter)
            .method(13, "SetDetectorType", &ISpec::SetDetectorType)
            .method(14, "SetStyle", &ISpec::SetStyle)
            .method(15, "SetAxisLabels", &ISpec::SetAxisLabels)
            .method(16, "SetYAxisLimits", &ISpec::SetYAxisLimits)
            .method(17, "SetXAxisLimits", &ISpec::SetXAxisLimits)
            .method(18, "SetYAxisScaleType", &ISpec::SetYAxisScaleType)
            .method(19, "SetHeaderExtra", &ISpec::SetHeaderExtra)
            .method(20, "AddTextLabel", &ISpec::AddTextLabel)
            .method(21, "ClearTextLabel", &ISpec::ClearTextLabel)
            .method(22, "SetTextPriority", &ISpec::SetTextPriority)
            .method(23, "SetTextAnchor", &ISpec::SetTextAnchor)
            .method(24, "SetTextAboveGraph", &ISpec::SetTextAboveGraph)
            .method(25, "SetTextAlign", &ISpec::SetTextAlign)
            .method(26, "SetTextPointer", &ISpec::SetTextPointer)
            .method(27, "SetTextRotate", &ISpec::SetTextRotate)
            .method(28, "SetTextBoxed", &ISpec::SetTextBoxed)
            .method(29, "SetHeading", &ISpec::SetHeading)
            .method(30, "SetForcedHeading", &ISpec::SetForcedHeading)
            .method(31, "SetPeakInfo", &ISpec::SetPeakInfo)
            .method(32, "SetPeakInfoColors", &ISpec::SetPeakInfoColors)
            .method(33, "GetTextLabelParams", &ISpec::GetTextLabelParams)
            .method(34, "SetSmoothingParams", &ISpec::SetSmoothingParams);
    // Like every table here, it is returned by reference to the one static instance.
    return table;
}

// ICaliCurve takes ids 1 through 16. Its three methods that set labels and the heading come first.
template <>
inline const zar::DispatchTable<ICaliCurve>& DispatchTableOf<ICaliCurve>() {
    // NoDataText is write-only under id 4. DataValid, ShowBorder, ShowFocusRect and
    // EnableManualZoom are read-write.
    static const zar::DispatchTable<ICaliCurve> table =
        zar::DispatchTable<ICaliCurve>()
            .method(1, "SetYAxisLabel", &ICaliCurve::SetYAxisLabel)
            .method(2, "SetXAxisLabel", &ICaliCurve::SetXAxisLabel)
            .method(3, "SetHeading", &ICaliCurve::SetHeading)
            .put(4, "NoDataText", &ICaliCurve::put_NoDataText)
            .get(5, "DataValid", &ICaliCurve::get_DataValid)
            .put(5, "DataValid", &ICaliCurve::put_DataValid)
            .method(6, "Initialize", &ICaliCurve::Initialize)
            .method(7, "SetTraceData", &ICaliCurve::SetTraceData)
            .method(8, "SetYAxisLimits", &ICaliCurve::SetYAxisLimits)
            .method(9, "SetXAxisLimits", &ICaliCurve::SetXAxisLimits)
            .method(10, "SetLeftAxisWidth", &ICaliCurve::SetLeftAxisWidth)
            .method(11, "CopyToClipboard", &ICaliCurve::CopyToClipboard)
            .method(12, "SetCalculatedAmountMarker", &ICaliCurve::SetCalculatedAmountMarker)
            .get(13, "ShowBorder", &ICaliCurve::get_ShowBorder)
            .put(13, "ShowBorder", &ICaliCurve::put_ShowBorder)
            .method(14, "Draw", &ICaliCurve::Draw)
            .get(15, "ShowFocusRect", &ICaliCurve::get_ShowFocusRect)
            .put(15, "ShowFocusRect", &ICaliCurve::put_ShowFocusRect)
            .get(16, "EnableManualZoom", &ICaliCurve::get_EnableManualZoom)
            .put(16, "EnableManualZoom", &ICaliCurve::put_EnableManualZoom);
    // It is built on the first GetIDsOfNames or Invoke against a CCaliCurve control.
    return table;
}

// IXAxis has three methods and no properties, under ids 1 to 3.
template <>
inline const zar::DispatchTable<IXAxis>& DispatchTableOf<IXAxis>() {
    static const zar::DispatchTable<IXAxis> table =
        zar::DispatchTable<IXAxis>()
            .method(1, "Initialize", &IXAxis::Initialize)
            .method(2, "SetRange", &IXAxis::SetRange)
            .method(3, "SetClientRange", &IXAxis::SetClientRange);
    // The same static table serves every XAxis control in the process.
    return table;
}

// IDenovoPlot uses ids 1 and 6 to 16. Ids 2 to 5 have no entry.
template <>
inline const zar::DispatchTable<IDenovoPlot>& DispatchTableOf<IDenovoPlot>() {
    // DataValid (15) is read-write and NoDataText (16) is write-only. Every other entry is a
    // method.
    static const zar::DispatchTable<IDenovoPlot> table =
        zar::DispatchTable<IDenovoPlot>()
            .method(1, "Initialize", &IDenovoPlot::Initialize)
            .method(6, "ClearDataSet", &IDenovoPlot::ClearDataSet)
            .method(7, "SetXMassRange", &IDenovoPlot::SetXMassRange)
            .method(8, "SetNumScans", &IDenovoPlot::SetNumScans)
            .method(9, "SetYParentMasses", &IDenovoPlot::SetYParentMasses)
            .method(10, "SetZIntensities", &IDenovoPlot::SetZIntensities)
            .method(11, "SetSign", &IDenovoPlot::SetSign)
            .method(12, "SetZMaxIntensity", &IDenovoPlot::SetZMaxIntensity)
            .method(13, "SetZDisplayRangeIntensity", &IDenovoPlot::SetZDisplayRangeIntensity)
            .method(14, "SetNumber1DregenPoints", &IDenovoPlot::SetNumber1DregenPoints)
            .get(15, "DataValid", &IDenovoPlot::get_DataValid)
            .put(15, "DataValid", &IDenovoPlot::put_DataValid)
            .put(16, "NoDataText", &IDenovoPlot::put_NoDataText);
    // It is shared by every DenovoPlot control, just like the other four tables.
    return table;
}

}  // namespace ZAR_PLOTLib
