// The .xlsx reader: Any bytes as an .xlsx file, then the guessed columns picked as observations.

#include "fuzz/spreadsheet_check.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::CheckSpreadsheet(std::string_view(reinterpret_cast<const char*>(data), size), model::ReadXlsx);
    return 0;
}
