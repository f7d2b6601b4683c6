// Office's named constants, as the graders and the object model give and compare them. One section
// per application; each keeps Office's own names.
#pragma once

#include <cstdint>

namespace quarnel::office {

// --- mso: shared by all three -------------------------------------------------------------------

constexpr std::int64_t msoTrue = -1;
constexpr std::int64_t msoFalse = 0;
// A truth value can be 1 as well as -1, so comparing with msoTrue alone misses this one. Comparing
// with msoFalse catches both, but also lets -2 and -3 through.
constexpr std::int64_t msoCTrue = 1;
// A request to flip the current value, given on assignment. It is not zero, so a plain truth test
// would take it for true.
constexpr std::int64_t msoTriStateToggle = -3;
// Stands for a range whose parts differ. Test for it before testing for true or false, since -2
// passes as true in a nonzero test.
constexpr std::int64_t msoTriStateMixed = -2;
// Office's True as a number (VARIANT_TRUE).
constexpr std::int64_t vbTrue = -1;
// BGR white and black, the colours an empty fill and an automatic font show.
constexpr std::int64_t kBgrWhite = 0xFFFFFF;
// In BGR order red is the low byte: pure red is 0x0000FF and pure blue 0xFF0000. White and black
// read the same in either byte order, so a check on these two cannot show that red and blue were
// swapped.
constexpr std::int64_t kBgrBlack = 0;

// --- xl: Excel ----------------------------------------------------------------------------------

constexpr std::int64_t xlNone = -4142;
// Negative, so it cannot collide with a BGR colour, which lies between 0 and 0xFFFFFF.
constexpr std::int64_t xlAutomatic = -4105;

// XlLineStyle
constexpr std::int64_t xlContinuous = 1;
// The styles mix small positive numbers with values near -4100, so they can be neither
// range-checked nor used as an array index; compare them by name.
constexpr std::int64_t xlDash = -4115;
constexpr std::int64_t xlDashDot = 4;
constexpr std::int64_t xlDashDotDot = 5;
constexpr std::int64_t xlDot = -4118;
constexpr std::int64_t xlDouble = -4119;
constexpr std::int64_t xlSlantDashDot = 13;
// The same number as xlNone, xlUnderlineStyleNone and xlPatternNone. A switch that lists two of
// these names as cases does not compile.
constexpr std::int64_t xlLineStyleNone = -4142;
// XlBorderWeight
constexpr std::int64_t xlHairline = 1;
constexpr std::int64_t xlThin = 2;
// Weights do not sort by number: medium is -4138, below hairline at 1, while thick is 4. Finding
// the heavier of two lines needs an explicit ranking, not a comparison of the values.
constexpr std::int64_t xlMedium = -4138;
constexpr std::int64_t xlThick = 4;
// XlBordersIndex
constexpr std::int64_t xlDiagonalDown = 5;
constexpr std::int64_t xlDiagonalUp = 6;
// From here to xlInsideHorizontal the indexes run without a gap, 7 to 12, so one loop covers the
// four outer edges and the two inner sets. The order is left, top, bottom, right, not clockwise.
// The diagonals, 5 and 6, stay outside such a loop.
constexpr std::int64_t xlEdgeLeft = 7;
constexpr std::int64_t xlEdgeTop = 8;
constexpr std::int64_t xlEdgeBottom = 9;
constexpr std::int64_t xlEdgeRight = 10;
// Inside borders lie between the cells of a range: the vertical ones between columns, the
// horizontal ones between rows. A single cell has neither.
constexpr std::int64_t xlInsideVertical = 11;
constexpr std::int64_t xlInsideHorizontal = 12;

// XlHAlign, XlVAlign
constexpr std::int64_t xlGeneral = 1;
constexpr std::int64_t xlLeft = -4131;
// Serves both horizontal and vertical alignment, as do xlJustify and xlDistributed, so the number
// alone does not tell which direction is meant.
constexpr std::int64_t xlCenter = -4108;
constexpr std::int64_t xlRight = -4152;
constexpr std::int64_t xlFill = 5;
constexpr std::int64_t xlJustify = -4130;
constexpr std::int64_t xlDistributed = -4117;
constexpr std::int64_t xlTop = -4160;
constexpr std::int64_t xlBottom = -4107;
// XlOrientation
constexpr std::int64_t xlHorizontal = -4128;
// Orientation can also be an angle from -90 to 90 degrees. The named values lie far outside that
// range, so one number can carry either form without ambiguity.
constexpr std::int64_t xlVertical = -4166;
constexpr std::int64_t xlUpward = -4171;
constexpr std::int64_t xlDownward = -4170;

// XlUnderlineStyle
constexpr std::int64_t xlUnderlineStyleNone = -4142;
constexpr std::int64_t xlUnderlineStyleSingle = 2;
// The same number as xlDouble, whereas a single underline is 2 and a continuous line is 1. Line
// styles and underline styles therefore cannot be exchanged, even though their double and none
// values agree.
constexpr std::int64_t xlUnderlineStyleDouble = -4119;
// XlPattern
constexpr std::int64_t xlPatternNone = -4142;
constexpr std::int64_t xlPatternSolid = 1;

// XlLegendPosition
constexpr std::int64_t xlLegendPositionLeft = -4131;
// The four sides have the same numbers as xlLeft, xlTop, xlRight and xlBottom.
constexpr std::int64_t xlLegendPositionTop = -4160;
constexpr std::int64_t xlLegendPositionRight = -4152;
constexpr std::int64_t xlLegendPositionBottom = -4107;
// Not a side: the legend has been placed freely. Code that branches on the four sides needs a
// separate case for it.
constexpr std::int64_t xlLegendPositionCustom = -4161;
// XlAxisType
constexpr std::int64_t xlCategory = 1;
constexpr std::int64_t xlValue = 2;

// XlChartType. Clustered, stacked and 100 % stacked follow each other: base + 0, 1, 2.
constexpr std::int64_t xlColumnClustered = 51;
// The column and bar families stand back to back: 51 to 53, 54 to 56, 57 to 59, 60 to 62. An
// offset above 2 slips into the next family: 51 + 3 is already the clustered 3-D column.
constexpr std::int64_t xl3DColumnClustered = 54;
constexpr std::int64_t xlBarClustered = 57;
constexpr std::int64_t xl3DBarClustered = 60;
// Outside the base + 0, 1, 2 scheme, so no stacked form can be reached by adding to it.
constexpr std::int64_t xl3DColumn = -4100;
constexpr std::int64_t xlLine = 4;
// The plain line is 4, not 62, so the base rule does not hold here; 62 is xl3DBarClustered + 2.
// Lines with markers do follow it from 65.
constexpr std::int64_t xlLineStacked = 63;  // xlLineStacked100 64
constexpr std::int64_t xlLineMarkers = 65;  // stacked 66, 100 % 67
constexpr std::int64_t xl3DLine = -4101;
constexpr std::int64_t xlPie = 5;
constexpr std::int64_t xl3DPie = -4102;
constexpr std::int64_t xlDoughnut = -4120;
constexpr std::int64_t xlArea = 1;
// As with lines, the plain form stands apart: xlArea is 1, while 75 is a scatter type. The 3-D
// pair at 78 and 79 likewise has its plain form at -4098.
constexpr std::int64_t xlAreaStacked = 76;  // xlAreaStacked100 77
constexpr std::int64_t xl3DArea = -4098;
constexpr std::int64_t xl3DAreaStacked = 78;  // xl3DAreaStacked100 79
constexpr std::int64_t xlXYScatter = -4169;
// In the scatter types with lines, adding 1 removes the markers: 72 to 73 for smooth lines, 74 to
// 75 for straight ones. Plain xlXYScatter has markers and no lines.
constexpr std::int64_t xlXYScatterSmooth = 72;
constexpr std::int64_t xlXYScatterSmoothNoMarkers = 73;
constexpr std::int64_t xlXYScatterLines = 74;
constexpr std::int64_t xlXYScatterLinesNoMarkers = 75;
constexpr std::int64_t xlRadar = -4151;
constexpr std::int64_t xlRadarMarkers = 81;
constexpr std::int64_t xlRadarFilled = 82;
// High, low and close are three series, and their order gives them their meaning.
constexpr std::int64_t xlStockHLC = 88;
constexpr std::int64_t xlBubble = 15;

// --- wd: Word -----------------------------------------------------------------------------------

// The value of a number, truth value or enum that differs over the range.
constexpr std::int64_t wdUndefined = 9999999;
// A request to flip a truth property when it is assigned. It differs from wdUndefined by 1, so
// compare exactly and not with a threshold.
constexpr std::int64_t wdToggle = 9999998;

// WdColorIndex
constexpr std::int64_t wdAuto = 0;
// These are palette indexes, not colours: blue is index 2 but 0xFF0000 in BGR. Comparing an index
// with a colour needs a table between them.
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
// The darker green, 0x008000 in BGR; the full 0x00FF00 is wdBrightGreen, index 4.
constexpr std::int64_t wdGreen = 11;
constexpr std::int64_t wdViolet = 12;
constexpr std::int64_t wdDarkRed = 13;
constexpr std::int64_t wdDarkYellow = 14;
// The percentage counts ink, so index 15 is the darker grey and index 16 the lighter one.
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
// The heavy form of a single underline, yet it does not fit the + 16 pattern of the other heavy
// forms.
constexpr std::int64_t wdUnderlineThick = 6;
constexpr std::int64_t wdUnderlineDash = 7;
constexpr std::int64_t wdUnderlineDotDash = 9;
constexpr std::int64_t wdUnderlineDotDotDash = 10;
constexpr std::int64_t wdUnderlineWavy = 11;
// A heavy underline is its light form plus 16: dotted 4 gives 20, dash 7 gives 23, wavy 11 gives
// 27, long dash 39 gives 55. The light long dash and the double wave are in turn 32 above dash and
// wavy.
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
// Any drop cap is nonzero, so comparing with wdDropNone tells whether there is one, and the value
// then tells where it stands.
constexpr std::int64_t wdDropNormal = 1;
constexpr std::int64_t wdDropMargin = 2;

// WdTextureIndex: tenths of a per cent
constexpr std::int64_t wdTextureNone = 0;
// 1000 tenths are 100 per cent; a 12.5 per cent shade would be 125. At solid the foreground colour
// covers the background colour, so the visible colour is the foreground one.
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
// The thin and thick pairs repeat in steps of 3 as the gap widens: 9 and 10, 12 and 13, 15 and 16.
// Adding 3 widens the gap, and adding 1 swaps thin-thick for thick-thin.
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
// Widths are points times 8, so 1.5 pt is 12 and 2.25 pt is 18. The steps are uneven: 2 pt would
// be 16, which matches no constant and is nearest to 18.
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
// Exact spacing keeps its height even when the text is taller, which can cut letters off; at-least
// spacing grows with the text.
constexpr std::int64_t wdLineSpaceExactly = 4;
// The spacing itself is still held in points, at 12 points a line: three lines are 36.
constexpr std::int64_t wdLineSpaceMultiple = 5;

// WdFindWrap, WdReplace
constexpr std::int64_t wdFindStop = 0;
constexpr std::int64_t wdReplaceNone = 0;
// WdOpenFormat
constexpr std::int64_t wdOpenFormatAuto = 0;
// WdSaveOptions
constexpr std::int64_t wdDoNotSaveChanges = 0;
// The same number as vbTrue, and wdDoNotSaveChanges is 0, so a plain True or False passed in their
// place means save or discard.
constexpr std::int64_t wdSaveChanges = -1;
// Nonzero but not a plain yes: it asks the user, so an unattended run would wait on a dialog.
constexpr std::int64_t wdPromptToSaveChanges = -2;

// --- pp: PowerPoint -----------------------------------------------------------------------------

constexpr std::int64_t ppAlignmentMixed = msoTriStateMixed;
// PpParagraphAlignment
constexpr std::int64_t ppAlignLeft = 1;
// The same order as Word's alignments but starting from 1: Word's centre is 1 and here it is 2.
// Passed on unconverted, Word's centre would become left, so add 1 when going from Word to
// PowerPoint.
constexpr std::int64_t ppAlignCenter = 2;
constexpr std::int64_t ppAlignRight = 3;
constexpr std::int64_t ppAlignJustify = 4;
constexpr std::int64_t ppAlignDistribute = 5;
// PpBaselineAlignment
constexpr std::int64_t ppBaselineAlignBaseline = 1;

// PpSlideLayout
constexpr std::int64_t ppLayoutTitle = 1;
constexpr std::int64_t ppLayoutText = 2;
constexpr std::int64_t ppLayoutTwoColumnText = 3;
constexpr std::int64_t ppLayoutTable = 4;
// The order of the words is the order of the placeholders, so this layout and the next are mirror
// images and not synonyms.
constexpr std::int64_t ppLayoutTextAndChart = 5;
constexpr std::int64_t ppLayoutChartAndText = 6;
constexpr std::int64_t ppLayoutOrgchart = 7;
constexpr std::int64_t ppLayoutChart = 8;
constexpr std::int64_t ppLayoutTextAndClipart = 9;
constexpr std::int64_t ppLayoutClipartAndText = 10;
constexpr std::int64_t ppLayoutTitleOnly = 11;
constexpr std::int64_t ppLayoutBlank = 12;
constexpr std::int64_t ppLayoutTextAndObject = 13;
constexpr std::int64_t ppLayoutObjectAndText = 14;
constexpr std::int64_t ppLayoutLargeObject = 15;
constexpr std::int64_t ppLayoutObject = 16;
// The values jump from 16 to 19, so the layouts are not a dense range to index an array with.
constexpr std::int64_t ppLayoutObjectOverText = 19;
constexpr std::int64_t ppLayoutTextOverObject = 20;
constexpr std::int64_t ppLayoutTextAndTwoObjects = 21;
constexpr std::int64_t ppLayoutTwoObjectsAndText = 22;
constexpr std::int64_t ppLayoutTwoObjectsOverText = 23;
constexpr std::int64_t ppLayoutFourObjects = 24;
constexpr std::int64_t ppLayoutVerticalText = 25;
constexpr std::int64_t ppLayoutClipArtAndVerticalText = 26;
constexpr std::int64_t ppLayoutVerticalTitleAndText = 27;
constexpr std::int64_t ppLayoutVerticalTitleAndTextOverChart = 28;

// PpEntryEffect: slide transitions and shape animations share it.
constexpr std::int64_t ppEffectMixed = -2;
constexpr std::int64_t ppEffectNone = 0;
// Up to the box effects, the value is a family times 256 plus a variant: cut is 1 * 256 + 1,
// horizontal blinds 3 * 256 + 1, vertical blinds 3 * 256 + 2.
constexpr std::int64_t ppEffectCut = 257;
constexpr std::int64_t ppEffectRandom = 513;
constexpr std::int64_t ppEffectBlindsHorizontal = 769;
constexpr std::int64_t ppEffectBlindsVertical = 770;
constexpr std::int64_t ppEffectCheckerboardAcross = 1025;
constexpr std::int64_t ppEffectCheckerboardDown = 1026;
// Variants 1 to 8 are left, up, right, down, then left-up, right-up, left-down, right-down.
// Uncover uses the same order, so adding 768 turns a cover into the matching uncover: 1281 becomes
// 2049.
constexpr std::int64_t ppEffectCoverLeft = 1281;
constexpr std::int64_t ppEffectCoverUp = 1282;
constexpr std::int64_t ppEffectCoverRight = 1283;
constexpr std::int64_t ppEffectCoverDown = 1284;
constexpr std::int64_t ppEffectCoverLeftUp = 1285;
constexpr std::int64_t ppEffectCoverRightUp = 1286;
constexpr std::int64_t ppEffectCoverLeftDown = 1287;
constexpr std::int64_t ppEffectCoverRightDown = 1288;
constexpr std::int64_t ppEffectDissolve = 1537;
constexpr std::int64_t ppEffectFade = 1793;
constexpr std::int64_t ppEffectUncoverLeft = 2049;
constexpr std::int64_t ppEffectUncoverUp = 2050;
constexpr std::int64_t ppEffectUncoverRight = 2051;
constexpr std::int64_t ppEffectUncoverDown = 2052;
constexpr std::int64_t ppEffectUncoverLeftUp = 2053;
constexpr std::int64_t ppEffectUncoverRightUp = 2054;
constexpr std::int64_t ppEffectUncoverLeftDown = 2055;
constexpr std::int64_t ppEffectUncoverRightDown = 2056;
constexpr std::int64_t ppEffectRandomBarsHorizontal = 2305;
constexpr std::int64_t ppEffectRandomBarsVertical = 2306;
// Strips run only diagonally, so the variants start at 5, where the diagonals of cover and uncover
// also start: 10 * 256 + 5 is 2565.
constexpr std::int64_t ppEffectStripsLeftUp = 2565;
constexpr std::int64_t ppEffectStripsRightUp = 2566;
constexpr std::int64_t ppEffectStripsLeftDown = 2567;
constexpr std::int64_t ppEffectStripsRightDown = 2568;
constexpr std::int64_t ppEffectWipeLeft = 2817;
constexpr std::int64_t ppEffectWipeUp = 2818;
constexpr std::int64_t ppEffectWipeRight = 2819;
constexpr std::int64_t ppEffectWipeDown = 2820;
constexpr std::int64_t ppEffectBoxOut = 3073;
constexpr std::int64_t ppEffectBoxIn = 3074;
// The first eight variants keep the direction order of cover. After 3336 the same 256 block goes
// on with peek, crawl, zoom, stretch and others, so the high byte alone no longer names the
// effect.
constexpr std::int64_t ppEffectFlyFromLeft = 3329;
constexpr std::int64_t ppEffectFlyFromTop = 3330;
constexpr std::int64_t ppEffectFlyFromRight = 3331;
constexpr std::int64_t ppEffectFlyFromBottom = 3332;
constexpr std::int64_t ppEffectFlyFromTopLeft = 3333;
constexpr std::int64_t ppEffectFlyFromTopRight = 3334;
constexpr std::int64_t ppEffectFlyFromBottomLeft = 3335;
constexpr std::int64_t ppEffectFlyFromBottomRight = 3336;
constexpr std::int64_t ppEffectPeekFromLeft = 3337;
// Peek runs left, down, right, up, while crawl runs left, up, right, down. Deriving one from the
// other by adding 4 would swap up and down.
constexpr std::int64_t ppEffectPeekFromDown = 3338;
constexpr std::int64_t ppEffectPeekFromRight = 3339;
constexpr std::int64_t ppEffectPeekFromUp = 3340;
constexpr std::int64_t ppEffectCrawlFromLeft = 3341;
constexpr std::int64_t ppEffectCrawlFromUp = 3342;
constexpr std::int64_t ppEffectCrawlFromRight = 3343;
constexpr std::int64_t ppEffectCrawlFromDown = 3344;
constexpr std::int64_t ppEffectZoomIn = 3345;
constexpr std::int64_t ppEffectZoomInSlightly = 3346;
constexpr std::int64_t ppEffectZoomOut = 3347;
constexpr std::int64_t ppEffectZoomOutSlightly = 3348;
constexpr std::int64_t ppEffectZoomCenter = 3349;
constexpr std::int64_t ppEffectZoomBottom = 3350;
constexpr std::int64_t ppEffectStretchAcross = 3351;
constexpr std::int64_t ppEffectStretchLeft = 3352;
constexpr std::int64_t ppEffectStretchUp = 3353;
constexpr std::int64_t ppEffectStretchRight = 3354;
constexpr std::int64_t ppEffectStretchDown = 3355;
constexpr std::int64_t ppEffectSwivel = 3356;
constexpr std::int64_t ppEffectSpiral = 3357;
// Adding 1 turns out into in, and adding 2 turns horizontal into vertical: 3585 + 3 is vertical
// in.
constexpr std::int64_t ppEffectSplitHorizontalOut = 3585;
constexpr std::int64_t ppEffectSplitHorizontalIn = 3586;
constexpr std::int64_t ppEffectSplitVerticalOut = 3587;
constexpr std::int64_t ppEffectSplitVerticalIn = 3588;
constexpr std::int64_t ppEffectFlashOnceFast = 3841;
// The numbers of this last block follow no direction or family scheme; neighbours such as appear
// and circle are unrelated.
constexpr std::int64_t ppEffectAppear = 3844;
constexpr std::int64_t ppEffectCircleOut = 3845;
constexpr std::int64_t ppEffectDiamondOut = 3846;
constexpr std::int64_t ppEffectCombHorizontal = 3847;
constexpr std::int64_t ppEffectCombVertical = 3848;
constexpr std::int64_t ppEffectFadeSmoothly = 3849;
constexpr std::int64_t ppEffectNewsflash = 3850;
constexpr std::int64_t ppEffectPlusOut = 3851;
// Push runs down, left, right, up, unlike cover and wipe, so a direction offset taken from those
// gives the wrong push.
constexpr std::int64_t ppEffectPushDown = 3852;
constexpr std::int64_t ppEffectPushLeft = 3853;
constexpr std::int64_t ppEffectPushRight = 3854;
constexpr std::int64_t ppEffectPushUp = 3855;
constexpr std::int64_t ppEffectWedge = 3856;
constexpr std::int64_t ppEffectWheel1Spoke = 3857;
constexpr std::int64_t ppEffectWheel2Spokes = 3858;
constexpr std::int64_t ppEffectWheel3Spokes = 3859;
constexpr std::int64_t ppEffectWheel4Spokes = 3860;
// For one to four spokes the value is 3856 plus the number of spokes, but eight spokes are 3861,
// not 3864.
constexpr std::int64_t ppEffectWheel8Spokes = 3861;

// PpTransitionSpeed
constexpr std::int64_t ppTransitionSpeedSlow = 1;
constexpr std::int64_t ppTransitionSpeedMedium = 2;
// A larger number is a faster transition, so the value must not be read as a duration.
constexpr std::int64_t ppTransitionSpeedFast = 3;
// PpSoundEffectType
constexpr std::int64_t ppSoundNone = 0;
constexpr std::int64_t ppSoundFile = 2;
// PpAdvanceMode
constexpr std::int64_t ppAdvanceOnClick = 1;
constexpr std::int64_t ppAdvanceOnTime = 2;
// PpAfterEffect
constexpr std::int64_t ppAfterEffectNothing = 0;
constexpr std::int64_t ppAfterEffectHide = 1;
constexpr std::int64_t ppAfterEffectDim = 2;
// PpTextUnitEffect
constexpr std::int64_t ppAnimateByParagraph = 0;
constexpr std::int64_t ppAnimateByWord = 1;
constexpr std::int64_t ppAnimateByCharacter = 2;
// PpTextLevelEffect
constexpr std::int64_t ppAnimateLevelNone = 0;
// The value is the paragraph level itself, so levels 2 to 4 are the plain numbers between this and
// ppAnimateByFifthLevel.
constexpr std::int64_t ppAnimateByFirstLevel = 1;
constexpr std::int64_t ppAnimateByFifthLevel = 5;
// PpChartUnitEffect
constexpr std::int64_t ppAnimateChartAllAtOnce = 5;

// PpMouseActivation, PpActionType
constexpr std::int64_t ppMouseClick = 1;
// A shape holds one action for the click and another for the pointer passing over it; this value
// picks which of the two is meant.
constexpr std::int64_t ppMouseOver = 2;
constexpr std::int64_t ppActionNone = 0;
constexpr std::int64_t ppActionNextSlide = 1;
constexpr std::int64_t ppActionPreviousSlide = 2;
constexpr std::int64_t ppActionFirstSlide = 3;
constexpr std::int64_t ppActionLastSlide = 4;
constexpr std::int64_t ppActionEndShow = 6;
// Unlike the slide jumps above, a link, a macro or a program needs a target besides the action
// type, so equal types do not yet mean equal actions.
constexpr std::int64_t ppActionHyperlink = 7;
constexpr std::int64_t ppActionRunMacro = 8;
constexpr std::int64_t ppActionRunProgram = 9;
constexpr std::int64_t ppActionOLEVerb = 11;

// PpBulletType
constexpr std::int64_t ppBulletMixed = -2;
constexpr std::int64_t ppBulletNone = 0;
constexpr std::int64_t ppBulletUnnumbered = 1;
constexpr std::int64_t ppBulletNumbered = 2;
constexpr std::int64_t ppBulletPicture = 3;
// PpNumberedBulletStyle
constexpr std::int64_t ppBulletAlphaLCPeriod = 0;
// Style 0 is a real style, the lower-case "a.", so zero must not be read as no numbering; that is
// told by the bullet type.
constexpr std::int64_t ppBulletAlphaUCPeriod = 1;
// ParenRight is "1)", ParenBoth "(1)", Period "1." and Plain "1". The numbers give no rule for
// going from one form to another: Arabic has 2, 12, 3 and 13 for these.
constexpr std::int64_t ppBulletArabicParenRight = 2;
constexpr std::int64_t ppBulletArabicPeriod = 3;
constexpr std::int64_t ppBulletRomanLCParenBoth = 4;
constexpr std::int64_t ppBulletRomanLCParenRight = 5;
constexpr std::int64_t ppBulletRomanLCPeriod = 6;
constexpr std::int64_t ppBulletRomanUCPeriod = 7;
constexpr std::int64_t ppBulletAlphaLCParenBoth = 8;
constexpr std::int64_t ppBulletAlphaLCParenRight = 9;
constexpr std::int64_t ppBulletAlphaUCParenBoth = 10;
constexpr std::int64_t ppBulletAlphaUCParenRight = 11;
constexpr std::int64_t ppBulletArabicParenBoth = 12;
constexpr std::int64_t ppBulletArabicPlain = 13;
constexpr std::int64_t ppBulletRomanUCParenBoth = 14;
constexpr std::int64_t ppBulletRomanUCParenRight = 15;
constexpr std::int64_t ppBulletSimpChinPlain = 16;
constexpr std::int64_t ppBulletSimpChinPeriod = 17;
constexpr std::int64_t ppBulletCircleNumDBPlain = 18;
constexpr std::int64_t ppBulletTradChinPlain = 21;

// PpAutoSize
constexpr std::int64_t ppAutoSizeNone = 0;
// The shape takes its height from the text, so a height set by hand does not last while this is
// on.
constexpr std::int64_t ppAutoSizeShapeToFitText = 1;

// MsoTextOrientation, MsoVerticalAnchor, MsoHorizontalAnchor
constexpr std::int64_t msoTextOrientationHorizontal = 1;
constexpr std::int64_t msoTextOrientationUpward = 2;
constexpr std::int64_t msoTextOrientationDownward = 3;
constexpr std::int64_t msoTextOrientationVerticalFarEast = 4;
constexpr std::int64_t msoAnchorTop = 1;
// Middle is 3, but the horizontal centre below is 2, so the two anchors cannot share one
// conversion.
constexpr std::int64_t msoAnchorMiddle = 3;
constexpr std::int64_t msoAnchorBottom = 4;
// Equal to msoAnchorTop: which one is meant depends on the property it was read from.
constexpr std::int64_t msoAnchorNone = 1;
constexpr std::int64_t msoAnchorCenter = 2;

// MsoShapeType
constexpr std::int64_t msoAutoShape = 1;
constexpr std::int64_t msoChart = 3;
constexpr std::int64_t msoFreeform = 5;
// A group reports this type whatever it holds; its members have to be visited to learn their own
// types.
constexpr std::int64_t msoGroup = 6;
constexpr std::int64_t msoEmbeddedOLEObject = 7;
constexpr std::int64_t msoLine = 9;
constexpr std::int64_t msoPicture = 13;
// A picture, chart or table in a placeholder can report 14 instead of its own type, so a search by
// type alone would miss it.
constexpr std::int64_t msoPlaceholder = 14;
constexpr std::int64_t msoTextEffect = 15;
constexpr std::int64_t msoMedia = 16;
constexpr std::int64_t msoTextBox = 17;
constexpr std::int64_t msoTable = 19;

// MsoFillType, MsoGradientColorType, MsoGradientStyle
constexpr std::int64_t msoFillMixed = -2;
constexpr std::int64_t msoFillSolid = 1;
constexpr std::int64_t msoFillPatterned = 2;
constexpr std::int64_t msoFillGradient = 3;
constexpr std::int64_t msoFillTextured = 4;
constexpr std::int64_t msoFillBackground = 5;
constexpr std::int64_t msoFillPicture = 6;
constexpr std::int64_t msoGradientTwoColors = 2;
constexpr std::int64_t msoGradientHorizontal = 1;
constexpr std::int64_t msoGradientVertical = 2;
constexpr std::int64_t msoGradientDiagonalUp = 3;
constexpr std::int64_t msoGradientDiagonalDown = 4;
constexpr std::int64_t msoGradientFromCorner = 5;
constexpr std::int64_t msoGradientFromCenter = 7;
// MsoPatternType (the ones a hatch resembles)
constexpr std::int64_t msoPatternLightHorizontal = 19;
constexpr std::int64_t msoPatternLightVertical = 20;
constexpr std::int64_t msoPatternLightDownwardDiagonal = 21;
// Patterns put downward before upward, 21 and 22, while gradients put up before down, 3 and 4; an
// offset between the two would swap the diagonals.
constexpr std::int64_t msoPatternLightUpwardDiagonal = 22;
constexpr std::int64_t msoPatternSmallGrid = 23;
// Crossing diagonals resemble this one, and crossing horizontal and vertical lines resemble the
// small grid.
constexpr std::int64_t msoPatternOutlinedDiamond = 41;
// MsoLineDashStyle, MsoLineStyle
constexpr std::int64_t msoLineSolid = 1;
constexpr std::int64_t msoLineDash = 4;
// Counts the parallel strokes of a line, whereas msoLineSolid, also 1, describes its dashes; a
// dashed line can be single too.
constexpr std::int64_t msoLineSingle = 1;
// MsoColorType
constexpr std::int64_t msoColorTypeRGB = 1;

}  // namespace quarnel::office
