// The reader: one pass over a text that checks it is JSON and writes the document's slots. The
// scan (Scanner.h) gives the tokens; the grammar here takes them in order and writes a slot for
// each value.
#pragma once

#include <cstddef>
#include <memory>

#include "core/Os.h"
#include "json/DocumentData.h"
#include "json/scan/Kernels.h"

namespace orbelin {

// What a read found: whether the bytes are strict UTF-8 (always true where that was not asked
// for) and whether they are JSON.
struct ReadVerdict {
  bool utf8 = true;
  bool json = false;
};

// Reads the content from start on, as one value with blanks around it, into data, whose content
// it becomes; kernel describes the blocks. With scalar_root false, anything but an object or an
// array at the top fails. With need_utf8, bytes that are not strict UTF-8 fail too, and win over
// any other fault: the UTF-8 check goes on to the end after the JSON has failed.
ReadVerdict Read(JsonDocumentData& data, std::unique_ptr<FileContent> content, std::size_t start,
                 bool scalar_root, bool need_utf8, const scan::Kernel& kernel);

}  // namespace orbelin
