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

// WdColorIndex
constexpr std::int64_t wdAuto = 0;
constexpr std::int64_t wdBlack = 1;
constexpr std::int64_t wdBlue = 2;
constexpr std::int64_t wdTurquoise = 3;
constexpr std::int64_t wdBrightGreen = 4;
constexpr std::int64_t wdPink = 5;
constexpr std::int64_t wdRed = 6;
constexpr std::int64_t wdYellow = 7;
constexpr std::int64_t wdWhite = 8;
constexpr std::int64_t wdDarkBlue = 9;
constexpr std::int64_t wdTeal = 10;
constexpr std::int64_t wdGreen = 11;
constexpr std::int64_t wdViolet = 12;
constexpr std::int64_t wdDarkRed = 13;
constexpr std::int64_t wdDarkYellow = 14;
constexpr std::int64_t wdGray50 = 15;
constexpr std::int64_t wdGray25 = 16;
// WdColor: automatic
constexpr std::int64_t wdColorAutomatic = -16777216;

// WdUnderline
constexpr std::int64_t wdUnderlineNone = 0;
constexpr std::int64_t wdUnderlineSingle = 1;
constexpr std::int64_t wdUnderlineWords = 2;
constexpr std::int64_t wdUnderlineDouble = 3;
constexpr std::int64_t wdUnderlineDotted = 4;
constexpr std::int64_t wdUnderlineThick = 6;
constexpr std::int64_t wdUnderlineDash = 7;
constexpr std::int64_t wdUnderlineDotDash = 9;
constexpr std::int64_t wdUnderlineDotDotDash = 10;
constexpr std::int64_t wdUnderlineWavy = 11;
constexpr std::int64_t wdUnderlineDottedHeavy = 20;
constexpr std::int64_t wdUnderlineDashHeavy = 23;
constexpr std::int64_t wdUnderlineDotDashHeavy = 25;
constexpr std::int64_t wdUnderlineDotDotDashHeavy = 26;
constexpr std::int64_t wdUnderlineWavyHeavy = 27;
constexpr std::int64_t wdUnderlineDashLong = 39;
constexpr std::int64_t wdUnderlineWavyDouble = 43;
constexpr std::int64_t wdUnderlineDashLongHeavy = 55;

// WdParagraphAlignment
constexpr std::int64_t wdAlignParagraphLeft = 0;
constexpr std::int64_t wdAlignParagraphCenter = 1;
constexpr std::int64_t wdAlignParagraphRight = 2;
constexpr std::int64_t wdAlignParagraphJustify = 3;
constexpr std::int64_t wdAlignParagraphDistribute = 4;

// WdDropPosition
constexpr std::int64_t wdDropNone = 0;
constexpr std::int64_t wdDropNormal = 1;
constexpr std::int64_t wdDropMargin = 2;

// WdTextureIndex: tenths of a per cent
constexpr std::int64_t wdTextureNone = 0;
constexpr std::int64_t wdTextureSolid = 1000;

// WdLineStyle
constexpr std::int64_t wdLineStyleNone = 0;
constexpr std::int64_t wdLineStyleSingle = 1;
constexpr std::int64_t wdLineStyleDot = 2;
constexpr std::int64_t wdLineStyleDashSmallGap = 3;
constexpr std::int64_t wdLineStyleDashLargeGap = 4;
constexpr std::int64_t wdLineStyleDashDot = 5;
constexpr std::int64_t wdLineStyleDashDotDot = 6;
constexpr std::int64_t wdLineStyleDouble = 7;
constexpr std::int64_t wdLineStyleThinThickSmallGap = 9;
constexpr std::int64_t wdLineStyleThickThinSmallGap = 10;
constexpr std::int64_t wdLineStyleThinThickMedGap = 12;
constexpr std::int64_t wdLineStyleThickThinMedGap = 13;
constexpr std::int64_t wdLineStyleThinThickLargeGap = 15;
constexpr std::int64_t wdLineStyleThickThinLargeGap = 16;
constexpr std::int64_t wdLineStyleEmboss3D = 21;
constexpr std::int64_t wdLineStyleEngrave3D = 22;
constexpr std::int64_t wdLineStyleOutset = 23;
constexpr std::int64_t wdLineStyleInset = 24;
// WdLineWidth, eighths of a point
constexpr std::int64_t wdLineWidth025pt = 2;
constexpr std::int64_t wdLineWidth050pt = 4;
constexpr std::int64_t wdLineWidth075pt = 6;
constexpr std::int64_t wdLineWidth100pt = 8;
constexpr std::int64_t wdLineWidth150pt = 12;
constexpr std::int64_t wdLineWidth225pt = 18;
constexpr std::int64_t wdLineWidth300pt = 24;
constexpr std::int64_t wdLineWidth450pt = 36;
constexpr std::int64_t wdLineWidth600pt = 48;

// WdLineSpacing
constexpr std::int64_t wdLineSpaceSingle = 0;
constexpr std::int64_t wdLineSpace1pt5 = 1;
constexpr std::int64_t wdLineSpaceDouble = 2;
constexpr std::int64_t wdLineSpaceAtLeast = 3;
constexpr std::int64_t wdLineSpaceExactly = 4;
constexpr std::int64_t wdLineSpaceMultiple = 5;

// WdFindWrap, WdReplace
constexpr std::int64_t wdFindStop = 0;
constexpr std::int64_t wdReplaceNone = 0;
// WdOpenFormat
constexpr std::int64_t wdOpenFormatAuto = 0;
// WdSaveOptions
constexpr std::int64_t wdDoNotSaveChanges = 0;
constexpr std::int64_t wdSaveChanges = -1;
constexpr std::int64_t wdPromptToSaveChanges = -2;

// --- pp: PowerPoint -----------------------------------------------------------------------------

constexpr std::int64_t ppAlignmentMixed = msoTriStateMixed;

}  // namespace quarnel::office
