// `cat` over the family's other table kinds (Visual FoxPro, FoxPro, dBASE IV,
// dBASE III with F fields), read through TableReader: the same options and
// row writers as Lister, with the values of every field type the reader
// decodes and the memo text from the memo file beside the table.
#ifndef ORVANE_TOOLS_ORVANE_FOREIGN_LISTING_H_
#define ORVANE_TOOLS_ORVANE_FOREIGN_LISTING_H_

#include <optional>
#include <string>

#include "listing.h"
#include "orvane_reader.h"

namespace orvane::tool {

// Lists `table`'s records as `options` say; gives the exit status.
int CatForeign(const std::string& path, TableReader& table, const ListingOptions& options);

// The encoding a foreign table's text is read in: --encoding when given,
// else the code page its language driver names, else the default.
std::string ForeignEncoding(const TableReader& table, const ListingOptions& options);

// Opens `path`, which the calls refused with kNotATable, through the foreign
// reader. On failure reports the reader's sentence ("orvane: PATH: the field
// list runs past the header (115)"), or OpenDBF's refusal when the reader does
// not know the kind either, and gives nullopt.
std::optional<TableReader> OpenForeign(const std::string& path, const std::string& encoding = {});

// Reports a TableReader call's failure as "orvane: PATH: what went wrong (115)".
int ReportForeign(const std::string& path, const std::string& error, Status status);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_FOREIGN_LISTING_H_
