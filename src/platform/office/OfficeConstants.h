// Office's named constants, as the graders and the object model give and compare them. One section
// per application; each keeps Office's own names.
#pragma once

#include <cstdint>

namespace quarnel::office {

// --- mso: shared by all three -------------------------------------------------------------------

constexpr std::int64_t msoTrue = -1;
constexpr std::int64_t msoFalse = 0;
constexpr std::int64_t msoCTrue = 1;
constexpr std::int64_t msoTriStateToggle = -3;
constexpr std::int64_t msoTriStateMixed = -2;
// Office's True as a number (VARIANT_TRUE).
constexpr std::int64_t vbTrue = -1;
// BGR white and black, the colours an empty fill and an automatic font show.
constexpr std::int64_t kBgrWhite = 0xFFFFFF;
constexpr std::int64_t kBgrBlack = 0;

// --- xl: Excel ----------------------------------------------------------------------------------

constexpr std::int64_t xlNone = -4142;
constexpr std::int64_t xlAutomatic = -4105;

// XlLineStyle
constexpr std::int64_t xlContinuous = 1;
constexpr std::int64_t xlDash = -4115;
constexpr std::int64_t xlDashDot = 4;
constexpr std::int64_t xlDashDotDot = 5;
constexpr std::int64_t xlDot = -4118;
constexpr std::int64_t xlDouble = -4119;
constexpr std::int64_t xlSlantDashDot = 13;
constexpr std::int64_t xlLineStyleNone = -4142;
// XlBorderWeight
constexpr std::int64_t xlHairline = 1;
constexpr std::int64_t xlThin = 2;
constexpr std::int64_t xlMedium = -4138;
constexpr std::int64_t xlThick = 4;
// XlBordersIndex
constexpr std::int64_t xlDiagonalDown = 5;
constexpr std::int64_t xlDiagonalUp = 6;
constexpr std::int64_t xlEdgeLeft = 7;
constexpr std::int64_t xlEdgeTop = 8;
constexpr std::int64_t xlEdgeBottom = 9;
constexpr std::int64_t xlEdgeRight = 10;
constexpr std::int64_t xlInsideVertical = 11;
constexpr std::int64_t xlInsideHorizontal = 12;

// XlHAlign, XlVAlign
constexpr std::int64_t xlGeneral = 1;
constexpr std::int64_t xlLeft = -4131;
constexpr std::int64_t xlCenter = -4108;
constexpr std::int64_t xlRight = -4152;
constexpr std::int64_t xlFill = 5;
constexpr std::int64_t xlJustify = -4130;
constexpr std::int64_t xlDistributed = -4117;
constexpr std::int64_t xlTop = -4160;
constexpr std::int64_t xlBottom = -4107;
// XlOrientation
constexpr std::int64_t xlHorizontal = -4128;
constexpr std::int64_t xlVertical = -4166;
constexpr std::int64_t xlUpward = -4171;
constexpr std::int64_t xlDownward = -4170;

// XlUnderlineStyle
constexpr std::int64_t xlUnderlineStyleNone = -4142;
constexpr std::int64_t xlUnderlineStyleSingle = 2;
constexpr std::int64_t xlUnderlineStyleDouble = -4119;
// XlPattern
constexpr std::int64_t xlPatternNone = -4142;
constexpr std::int64_t xlPatternSolid = 1;

// XlLegendPosition
constexpr std::int64_t xlLegendPositionLeft = -4131;
constexpr std::int64_t xlLegendPositionTop = -4160;
constexpr std::int64_t xlLegendPositionRight = -4152;
constexpr std::int64_t xlLegendPositionBottom = -4107;
constexpr std::int64_t xlLegendPositionCustom = -4161;
// XlAxisType
constexpr std::int64_t xlCategory = 1;
constexpr std::int64_t xlValue = 2;

// XlChartType. Clustered, stacked and 100 % stacked follow each other: base + 0, 1, 2.
constexpr std::int64_t xlColumnClustered = 51;
constexpr std::int64_t xl3DColumnClustered = 54;
constexpr std::int64_t xlBarClustered = 57;
constexpr std::int64_t xl3DBarClustered = 60;
constexpr std::int64_t xl3DColumn = -4100;
constexpr std::int64_t xlLine = 4;
constexpr std::int64_t xlLineStacked = 63;  // xlLineStacked100 64
constexpr std::int64_t xlLineMarkers = 65;  // stacked 66, 100 % 67
constexpr std::int64_t xl3DLine = -4101;
constexpr std::int64_t xlPie = 5;
constexpr std::int64_t xl3DPie = -4102;
constexpr std::int64_t xlDoughnut = -4120;
constexpr std::int64_t xlArea = 1;
constexpr std::int64_t xlAreaStacked = 76;  // xlAreaStacked100 77
constexpr std::int64_t xl3DArea = -4098;
constexpr std::int64_t xl3DAreaStacked = 78;  // xl3DAreaStacked100 79
constexpr std::int64_t xlXYScatter = -4169;
constexpr std::int64_t xlXYScatterSmooth = 72;
constexpr std::int64_t xlXYScatterSmoothNoMarkers = 73;
constexpr std::int64_t xlXYScatterLines = 74;
constexpr std::int64_t xlXYScatterLinesNoMarkers = 75;
constexpr std::int64_t xlRadar = -4151;
constexpr std::int64_t xlRadarMarkers = 81;
constexpr std::int64_t xlRadarFilled = 82;
constexpr std::int64_t xlStockHLC = 88;
constexpr std::int64_t xlBubble = 15;

// --- wd: Word -----------------------------------------------------------------------------------

// The value of a number, truth value or enum that differs over the range.
constexpr std::int64_t wdUndefined = 9999999;
constexpr std::int64_t wdToggle = 9999998;

// --- pp: PowerPoint -----------------------------------------------------------------------------

constexpr std::int64_t ppAlignmentMixed = msoTriStateMixed;

}  // namespace quarnel::office
