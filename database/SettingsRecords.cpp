// Carrying an edit of a settings record onto the record as the file holds it, field by field.

#include "database/SettingsRecords.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace {

// The fields of the Parameters block wider than one byte: (offset, width). Every other byte is
// a field of its own (the flag bytes, the sign-in appearance bytes, bytes no layout names).
struct ParameterField {
    uint32_t offset;
    uint32_t width;
};
constexpr ParameterField kWideParameterFields[] = {
    {0, 4},
    {4, 4}, {8, 4}, {12, 4}, {16, 4}, {20, 4}, {24, 4}, {28, 4}, {32, 4}, {36, 4}, {40, 4}, {44, 4},
    {param::kFontFace, param::kFontFaceLen},
    {param::kFontSize, 4},
    {param::kLogoTextLook + 8, 4}, {param::kLogoTextLook + 12, 4},
    {param::kMessageTextLook + 8, 4}, {param::kMessageTextLook + 12, 4},
    {param::kRefreshSeconds, 4}, {param::kPackedBackups, 4}, {param::kStartHour, 4},
    {param::kStartMinute, 4}, {param::kIncrements, 4}, {param::kMinutesPerIncrement, 4},
    {param::kNextInvoiceNumber, 4}, {param::kStartDayOfWeek, 4}, {param::kActivityUnitMinutes, 4},
    {param::kLabelColour, 4}, {param::kCellColour, 4},
    {param::kAccountPayments, 4}, {param::kAccountPaymentsByStudio, 4}, {param::kAccountCredits, 4},
    {param::kAccountRefunds, 4},
    {param::kFlashSeconds, 4}, {param::kLogoPercent, 4},
    {param::kLastExportTime1, 8}, {param::kLastExportTime2, 8}, {param::kLastExportTime3, 8},
    {param::kMailListSort, 4}, {param::kCheckInBackground, 4},
    {param::kTransactionExportMoment, 8}, {param::kTransactionExportLastDay, 8},
};

uint32_t ParameterFieldWidth(uint32_t offset)
{
    for (const ParameterField& f : kWideParameterFields)
        if (f.offset == offset) return f.width;
    return 1;
}

// Sets `onto.*field` when the edit changed it; true then.
template <class Record, class Field>
bool CarryField(const Record& before, const Record& after, Record& onto, Field Record::*field)
{
    if constexpr (std::is_array_v<Field>) {
        if (std::equal(std::begin(before.*field), std::end(before.*field), std::begin(after.*field))) return false;
        std::copy(std::begin(after.*field), std::end(after.*field), std::begin(onto.*field));
        return true;
    } else {
        if constexpr (std::is_arithmetic_v<Field>) {
            // Compared as stored: a float that is not a number is unchanged when its bits are.
            if (std::memcmp(&(before.*field), &(after.*field), sizeof(Field)) == 0) return false;
        } else if (before.*field == after.*field) {
            return false;
        }
        onto.*field = after.*field;
        return true;
    }
}

// Every field named; true when any changed.
template <class Record, class... Fields>
bool CarryFields(const Record& before, const Record& after, Record& onto, Fields... fields)
{
    return (CarryField(before, after, onto, fields) | ...);
}

}  // namespace

bool CarryChangedFields(const stParameters& before, const stParameters& after, stParameters& onto)
{
    bool changed = false;
    for (uint32_t at = 0; at < param::kSize;) {
        const uint32_t width = ParameterFieldWidth(at);
        if (!std::equal(before.bytes.begin() + at, before.bytes.begin() + at + width, after.bytes.begin() + at)) {
            std::copy(after.bytes.begin() + at, after.bytes.begin() + at + width, onto.bytes.begin() + at);
            changed = true;
        }
        at += width;
    }
    return changed;
}

bool CarryChangedFields(const stFormatRecord& before, const stFormatRecord& after, stFormatRecord& onto)
{
    using F = stFormatRecord;
    // The tab stops are one field: a column layout is changed whole.
    return CarryFields(before, after, onto, &F::szFace, &F::nSize, &F::fSpacing, &F::cCharSet, &F::cBold,
                       &F::cItalic, &F::cUnderline, &F::cStrikeOut, &F::cCentred, &F::cPad, &F::nField52,
                       &F::aTabStops);
}

bool CarryChangedFields(const stPageLayout& before, const stPageLayout& after, stPageLayout& onto)
{
    using L = stPageLayout;
    return CarryFields(before, after, onto, &L::fLeftMargin, &L::fTopMargin, &L::fBottomMargin,
                       &L::nFirstPageNumber, &L::nLandscape, &L::nFormatCode, &L::szFormatFace, &L::nFormatSize,
                       &L::fFormatSpacing, &L::cFormatFlags, &L::cFormatCentred, &L::cPad, &L::nField76,
                       &L::nField80);
}
