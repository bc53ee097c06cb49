/*
 * Builds small .xlsx and .ods files for the reader tests. Xlsx and Ods lay out the package parts
 * and pass them to Zip, which writes them with libzip to a temporary file and returns its bytes;
 * Unzip lists the parts of such bytes. TemporaryPath names files and folders, and
 * ConvertWithLibreOffice runs a headless soffice to get a file written by another office program.
 */
#pragma once

#include <zip.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

// Small .xlsx and .ods files made part by part, to show one thing a reader
// must cope with.
namespace spreadsheet_files {

namespace fs = std::filesystem;

using Parts = std::vector<std::pair<std::string, std::string>>;

// The process id and a random number keep names apart between parallel test processes and repeated
// calls; nothing is created on disk.
inline fs::path TemporaryPath(const std::string& name)
{
    return fs::temp_directory_path()
           / ("spreadsheet-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device()()) + "-"
              + name);
}

inline std::string ReadBytes(const fs::path& path)
{
    // Binary mode keeps the bytes exactly as stored, line endings included.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A zip archive of the parts, deflated; encrypted with `password` when given.
inline std::string Zip(const Parts& parts, const char* password = nullptr)
{
    const fs::path path = TemporaryPath("archive.zip");
    int error = 0;
    // ZIP_TRUNCATE empties any file already at the path; nothing is written until zip_close.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& [name, content] : parts) {
        // With freep 0, libzip does not free the content and reads it when the archive is closed,
        // so the parts must outlive the loop; holding them by const reference ensures this.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        // ZIP_FL_OVERWRITE lets a later part with the same name replace an earlier one instead of
        // failing.
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
        EXPECT_GE(index, 0);
        // Each entry is encrypted on its own with AES-256 under the same password.
        if (password != nullptr) {
            EXPECT_EQ(
                zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, password),
                0);
        }
    }
    EXPECT_EQ(zip_close(archive), 0);
    std::string bytes = ReadBytes(path);
    fs::remove(path);
    return bytes;
}

// Converts `from` into the folder as `format` ("ods", "xlsx", "txt") with
// LibreOffice headless, through `filter` when given ("txt:Text
// (encoded):UTF8"), in a profile of its own that recalculates every formula
// of an .xlsx on loading rather than trusting the results the file holds.
inline fs::path ConvertWithLibreOffice(const fs::path& from, const std::string& format,
                                       const std::string& outputName, const std::string& filter = {})
{
    // The profile sits beside the input, so it goes with the caller's folder and leaves the user's
    // own settings alone; its registry entry sets how formulas in an .xlsx are recalculated on
    // loading.
    const fs::path profile = from.parent_path() / "profile";
    fs::create_directories(profile / "user");
    std::ofstream(profile / "user" / "registrymodifications.xcu") << R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)";
    // soffice writes into a folder named after the format, under the input's stem with that
    // extension, even when a filter is given; the result is then renamed to outputName beside the
    // input.
    const fs::path folder = from.parent_path() / format;
    fs::create_directories(folder);
    const std::string command = "soffice -env:UserInstallation=file://" + profile.string()
                                + " --headless --convert-to '" + (filter.empty() ? format : filter)
                                + "' --outdir '" + folder.string() + "' '" + from.string()
                                + "' >/dev/null 2>&1";
    // Output is discarded, so a failed conversion shows only as this nonzero status together with
    // the command text.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const fs::path converted = folder / (from.stem().string() + "." + format);
    const fs::path renamed = from.parent_path() / outputName;
    fs::rename(converted, renamed);
    return renamed;
}

// The parts of a zip archive, in its order.
inline Parts Unzip(const std::string& bytes)
{
    // The archive is opened from the bytes in memory with ZIP_RDONLY, and zip_discard closes it
    // without writing anything back.
    Parts parts;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    EXPECT_NE(archive, nullptr);
    for (zip_int64_t index = 0; archive != nullptr && index < zip_get_num_entries(archive, 0); ++index) {
        zip_stat_t status;
        zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &status);
        // Each entry is read whole, at the uncompressed size that zip_stat reports.
        std::string content(status.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
        EXPECT_EQ(zip_fread(file, content.data(), content.size()), static_cast<zip_int64_t>(content.size()));
        zip_fclose(file);
        parts.emplace_back(status.name, content);
    }
    if (archive != nullptr)
        zip_discard(archive);
    zip_error_fini(&error);
    return parts;
}

// Relationship targets resolve against the xl folder that holds this part, or from the package
// root when they start with a slash.
inline const std::string kWorkbookRelationships =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>
</Relationships>)";

// An .xlsx whose sheet "Данные" has `sheetData` (the <row> elements) and
// `afterData` (such as <mergeCells>), with the shared strings given.
inline std::string Xlsx(const std::string& sheetData, const std::string& afterData = {},
                        const std::vector<std::string>& sharedStrings = {})
{
    // Shared strings go in as given, without escaping, so they must already be valid XML text;
    // their order gives the indexes that t="s" cells refer to.
    const std::string main = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    std::string strings = "<sst " + main + ">";
    for (const std::string& text : sharedStrings)
        strings += "<si><t>" + text + "</t></si>";
    strings += "</sst>";
    return Zip({
        {"xl/workbook.xml",
         "<workbook " + main
             + R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
               R"(<sheet name="Данные" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels", kWorkbookRelationships},
        {"xl/sharedStrings.xml", strings},
        {"xl/worksheets/sheet1.xml",
         "<worksheet " + main + "><sheetData>" + sheetData + "</sheetData>" + afterData + "</worksheet>"},
    });
}

// An .ods whose content.xml holds `tables` (<table:table> elements).
inline std::string Ods(const std::string& tables)
{
    // The mimetype part comes first, then content.xml as the only other part.
    return Zip({
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
        {"content.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>)"
             + tables + "</office:spreadsheet></office:body></office:document-content>"},
    });
}

}  // namespace spreadsheet_files
