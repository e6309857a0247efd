/*
 * Gives drawing calls their vocabulary: units, pen shapes, fills, gradients, text options, quality
 * hints, region and rotation modes, colour targets and brush kinds. The enums are unscoped, so
 * every enumerator lands in the surrounding namespace, where the GX prefix keeps the names apart.
 * The fixed int type lets an enum hold any int; without it, a cast outside the enum's bit range
 * would be undefined behaviour. A switch over these values therefore needs a path for unnamed
 * ones. The font styles and string format flags are bits to be combined, while the other enums
 * name one choice at a time.
 */
#pragma once

// The drawing enumerations, numbered as in GDI+. Each has int as its fixed
// underlying type: callers may pass values outside the named ones, and the
// library corrects or ignores those as each operation documents.

enum eGXUnit : int {
    GXUnitWorld = 0,
    GXUnitDisplay = 1,
    GXUnitPixel = 2,
    // Points, inches, document units and millimetres are physical lengths, 1 inch being 72 points,
    // 300 document units or 25.4 mm; turning them into pixels takes a resolution.
    GXUnitPoint = 3,
    GXUnitInch = 4,
    GXUnitDocument = 5,
    GXUnitMillimeter = 6,
};

// Flat, square and round map to Qt's pen caps; the anchors are drawn by the
// library itself, every other value draws flat.
enum eGXLineCap : int {
    GXLineCapFlat = 0,
    GXLineCapSquare = 1,
    GXLineCapRound = 2,
    GXLineCapTriangle = 3,
    // Bit 0x10 separates the anchors from the plain caps 0 to 3. Custom, 0xff, has that bit set
    // too, so a mask test must rule it out first.
    GXLineCapNoAnchor = 0x10,
    GXLineCapSquareAnchor = 0x11,
    GXLineCapRoundAnchor = 0x12,
    GXLineCapDiamondAnchor = 0x13,
    GXLineCapArrowAnchor = 0x14,
    GXLineCapCustom = 0xff,
};

// Custom draws solid; anything above custom (or negative) draws nothing.
enum eGXDashStyle : int {
    GXDashStyleSolid = 0,
    GXDashStyleDash = 1,
    GXDashStyleDot = 2,
    GXDashStyleDashDot = 3,
    GXDashStyleDashDotDot = 4,
    GXDashStyleCustom = 5,
};

// The two miter joins differ only in how a corner is cut once it passes the miter limit.
enum eGXLineJoin : int {
    GXLineJoinMiter = 0,
    GXLineJoinBevel = 1,
    GXLineJoinRound = 2,
    GXLineJoinMiterClipped = 3,
};

// Alternate fills where a ray to the outside crosses the outline an odd number of times, winding
// where the signed crossings do not sum to 0. A square nested in another of the same direction is
// a hole under alternate (2 crossings) but filled under winding (sum 2).
enum eGXFillMode : int {
    GXFillModeAlternate = 0,
    GXFillModeWinding = 1,
};

enum eGXHatchStyle : int {
    GXHatchStyleHorizontal = 0,
    GXHatchStyleVertical = 1,
    GXHatchStyleForwardDiagonal = 2,
    GXHatchStyleBackwardDiagonal = 3,
    GXHatchStyleCross = 4,
    GXHatchStyleDiagonalCross = 5,
    // The percentage is the nominal share of foreground colour in the pattern.
    GXHatchStyle05Percent = 6,
    GXHatchStyle10Percent = 7,
    GXHatchStyle20Percent = 8,
    GXHatchStyle25Percent = 9,
    GXHatchStyle30Percent = 10,
    GXHatchStyle40Percent = 11,
    GXHatchStyle50Percent = 12,
    GXHatchStyle60Percent = 13,
    GXHatchStyle70Percent = 14,
    GXHatchStyle75Percent = 15,
    GXHatchStyle80Percent = 16,
    GXHatchStyle90Percent = 17,
    GXHatchStyleLightDownwardDiagonal = 18,
    GXHatchStyleLightUpwardDiagonal = 19,
    GXHatchStyleDarkDownwardDiagonal = 20,
    GXHatchStyleDarkUpwardDiagonal = 21,
    GXHatchStyleWideDownwardDiagonal = 22,
    GXHatchStyleWideUpwardDiagonal = 23,
    GXHatchStyleLightVertical = 24,
    GXHatchStyleLightHorizontal = 25,
    GXHatchStyleNarrowVertical = 26,
    GXHatchStyleNarrowHorizontal = 27,
    GXHatchStyleDarkVertical = 28,
    GXHatchStyleDarkHorizontal = 29,
    GXHatchStyleDashedDownwardDiagonal = 30,
    GXHatchStyleDashedUpwardDiagonal = 31,
    GXHatchStyleDashedHorizontal = 32,
    GXHatchStyleDashedVertical = 33,
    GXHatchStyleSmallConfetti = 34,
    GXHatchStyleLargeConfetti = 35,
    GXHatchStyleZigZag = 36,
    GXHatchStyleWave = 37,
    GXHatchStyleDiagonalBrick = 38,
    GXHatchStyleHorizontalBrick = 39,
    GXHatchStyleWeave = 40,
    GXHatchStylePlaid = 41,
    GXHatchStyleDivot = 42,
    GXHatchStyleDottedGrid = 43,
    GXHatchStyleDottedDiamond = 44,
    GXHatchStyleShingle = 45,
    GXHatchStyleTrellis = 46,
    GXHatchStyleSphere = 47,
    GXHatchStyleSmallGrid = 48,
    GXHatchStyleSmallCheckerBoard = 49,
    GXHatchStyleLargeCheckerBoard = 50,
    GXHatchStyleOutlinedDiamond = 51,
    GXHatchStyleSolidDiamond = 52,
    // The GDI+ patterns end at 52; there 53 is the count of patterns, not a pattern.
    GXHatchStyleSolid = 53,
};

// Forward diagonal runs from upper left to lower right, backward diagonal from upper right to
// lower left.
enum eGXLinearGradientMode : int {
    GXLinearGradientModeHorizontal = 0,
    GXLinearGradientModeVertical = 1,
    GXLinearGradientModeForwardDiagonal = 2,
    GXLinearGradientModeBackwardDiagonal = 3,
};

// The tiling modes are two bits, flip X as 1 and flip Y as 2, so FlipXY is 1 + 2 = 3. Clamp stands
// outside that scheme and does not repeat.
enum eGXWrapMode : int {
    GXWrapModeTile = 0,
    GXWrapModeTileFlipX = 1,
    GXWrapModeTileFlipY = 2,
    GXWrapModeTileFlipXY = 3,
    GXWrapModeClamp = 4,
};

// Near and far follow the reading direction: near is left in left-to-right text and right in
// right-to-left text.
enum eGXStringAlignment : int {
    GXStringAlignmentNear = 0,
    GXStringAlignmentCenter = 1,
    GXStringAlignmentFar = 2,
};

// Bit values; a format keeps the ones it does not interpret.
enum eGXStringFormatFlags : int {
    // Combining flags with | yields an int that needs a cast back to the enum: NoWrap | NoClip is
    // 0x1000 | 0x4000 = 0x5000.
    GXStringFormatFlagsDirectionRightToLeft = 0x0001,
    GXStringFormatFlagsDirectionVertical = 0x0002,
    GXStringFormatFlagsNoFitBlackBox = 0x0004,
    GXStringFormatFlagsDisplayFormatControl = 0x0020,
    GXStringFormatFlagsNoFontFallback = 0x0400,
    GXStringFormatFlagsMeasureTrailingSpaces = 0x0800,
    GXStringFormatFlagsNoWrap = 0x1000,
    GXStringFormatFlagsLineLimit = 0x2000,
    GXStringFormatFlagsNoClip = 0x4000,
};

enum eGXStringTrimming : int {
    GXStringTrimmingNone = 0,
    GXStringTrimmingCharacter = 1,
    GXStringTrimmingWord = 2,
    GXStringTrimmingEllipsisCharacter = 3,
    GXStringTrimmingEllipsisWord = 4,
    GXStringTrimmingEllipsisPath = 5,
};

// The kind of a new string format; the library itself always asks for 0.
enum eGXSFType : int {
    GXSFTypeDefault = 0,
};

// Bit flags.
enum eGXFontStyle : int {
    GXFontStyleRegular = 0,
    GXFontStyleBold = 0x1,
    GXFontStyleItalic = 0x2,
    // Equals Bold | Italic, so test for bold with a mask: bold, italic and underlined together is
    // 7, which equals none of the names.
    GXFontStyleBoldItalic = 0x3,
    GXFontStyleUnderline = 0x4,
    GXFontStyleStrikeout = 0x8,
};

enum eGXSmoothingMode : int {
    // Negative, so a mode must be checked before it indexes a table.
    GXSmoothingModeInvalid = -1,
    GXSmoothingModeDefault = 0,
    GXSmoothingModeHighSpeed = 1,
    GXSmoothingModeHighQuality = 2,
    GXSmoothingModeNone = 3,
    GXSmoothingModeAntiAlias = 4,
};

enum eGXTextRenderingHint : int {
    GXTextRenderingHintSystemDefault = 0,
    GXTextRenderingHintSingleBitPerPixelGridFit = 1,
    GXTextRenderingHintSingleBitPerPixel = 2,
    GXTextRenderingHintAntiAliasGridFit = 3,
    GXTextRenderingHintAntiAlias = 4,
    GXTextRenderingHintClearTypeGridFit = 5,
};

enum eGXInterpolationMode : int {
    GXInterpolationModeInvalid = -1,
    GXInterpolationModeDefault = 0,
    GXInterpolationModeLowQuality = 1,
    GXInterpolationModeHighQuality = 2,
    GXInterpolationModeBilinear = 3,
    GXInterpolationModeBicubic = 4,
    GXInterpolationModeNearestNeighbor = 5,
    GXInterpolationModeHighQualityBilinear = 6,
    GXInterpolationModeHighQualityBicubic = 7,
};

// Exclude and complement are mirror images: exclude keeps the existing region minus the new one,
// complement the new region minus the existing one.
enum GXCombineMode : int {
    GXCombineModeReplace = 0,
    GXCombineModeIntersect = 1,
    GXCombineModeUnion = 2,
    GXCombineModeXor = 3,
    GXCombineModeExclude = 4,
    GXCombineModeComplement = 5,
};

// The low two bits count clockwise quarter turns and bit 4 adds a horizontal flip after the turn,
// so Rotate90FlipX is 4 + 1 = 5. A vertical flip equals Rotate180FlipX, 6.
enum eGXRotateFlipType : int {
    GXRotateNoneFlipNone = 0,
    GXRotate90FlipNone = 1,
    GXRotate180FlipNone = 2,
    GXRotate270FlipNone = 3,
    GXRotateNoneFlipX = 4,
    GXRotate90FlipX = 5,
    GXRotate180FlipX = 6,
    GXRotate270FlipX = 7,
};

enum eGXColorAdjustType : int {
    GXColorAdjustTypeDefault = 0,
    GXColorAdjustTypeBitmap = 1,
    GXColorAdjustTypeBrush = 2,
    GXColorAdjustTypePen = 3,
    GXColorAdjustTypeText = 4,
    // The number of kinds before it, 0 to 4, and so the size of a table indexed by them; Any lies
    // beyond such a table.
    GXColorAdjustTypeCount = 5,
    GXColorAdjustTypeAny = 6,
};

// The kind every brush reports and a pen records for the brush it was made
// from. This numbering is the library's own, not GDI+'s; 4 is unused.
enum eGXBrushType : int {
    GXBrushTypeSolidColor = 0,
    // A GDI+ brush type needs translating, not casting: 1 is a texture here but a hatch there.
    GXBrushTypeTextureFill = 1,
    GXBrushTypeLinearGradient = 2,
    GXBrushTypeHatchFill = 3,
    GXBrushTypePathGradient = 5,
};
