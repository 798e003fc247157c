#include "run.h"

#include <optional>
#include <system_error>

#include "image_builder.h"
#include "image_file.h"

namespace binforge {
namespace {

void Print(const std::vector<std::string>& lines, std::ostream& out) {
  for (const auto& line : lines) out << line << '\n';
}

}  // namespace

int Run(std::span<const std::string> args, std::ostream& out) {
  const Preparation prep = Prepare(args, LoadFile);
  Print(prep.messages, out);
  if (prep.usage_error) return kExitUsage;
  if (!prep.inputs) return kExitFailure;

  std::optional<ImageFile> file;
  try {
    file.emplace(std::string(kImageFileName));
    const Assembly assembly =
        WriteImage(*prep.inputs, [&](std::span<const char> bytes) { file->Write(bytes); });
    file->Commit();
    Print(assembly.messages, out);
  } catch (const std::system_error&) {
    // The same words whether the file could not be created or a segment could not be read or
    // written later; the temporary file goes with `file`, so no partial image is left.
    out << "write failed\n" << std::flush;
    return kExitFailure;
  }
  // A report that could not be written (a full disk, a closed pipe) is a failed run.
  out << std::flush;
  return out ? kExitImageWritten : kExitFailure;
}

}  // namespace binforge
