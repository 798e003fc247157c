// SPDX-License-Identifier: GPL-3.0-or-later
#include "run.h"

#include <optional>
#include <system_error>

#include "image_builder.h"
#include "image_file.h"

namespace binforge {
namespace {

constexpr std::string_view kHelp =
    "\n"
    "Junta os segmentos de um firmware compilado do módulo ESP8266 do kit Kubrio numa imagem\n"
    "de flash, gravada como tarn.app.flash.bin na pasta atual. Cada passo é mostrado na saída.\n"
    "\n"
    "  text.bin              segmento de código\n"
    "  text_entry_addr       endereço de entrada, em hexadecimal sem 0x (40100000 a 40120000)\n"
    "  data.bin              segmento de dados inicializados\n"
    "  data_start_address    endereço dos dados, em hexadecimal (0: sem segmento de dados)\n"
    "  rodata.bin            segmento de dados só de leitura\n"
    "  rodata_start_address  endereço do rodata, em hexadecimal\n"
    "\n"
    "  -h, --help            mostra esta ajuda\n"
    "  --version             mostra a versão\n"
    "  --                    fim das opções (para um arquivo cujo nome começa com -)\n";

void print(const std::vector<std::string>& lines, std::ostream& out) {
  for (const auto& line : lines) out << line << '\n';
}

// Takes the options out of args. Returns the exit status when an option ends the run.
std::optional<int> takeOptions(std::span<const std::string> args, std::vector<std::string>& rest,
                               std::ostream& out) {
  bool options = true;
  for (const std::string& arg : args) {
    if (!options || arg.size() < 2 || arg[0] != '-') {
      rest.push_back(arg);
    } else if (arg == "--") {
      options = false;
    } else if (arg == "-h" || arg == "--help") {
      out << "Uso:" << kUsage.substr(kUsage.find(' ')) << '\n' << kHelp << std::flush;
      return kExitAnswered;
    } else if (arg == "--version") {
      out << "binforge " << BINFORGE_VERSION << '\n' << std::flush;
      return kExitAnswered;
    } else {
      out << "opção desconhecida: " << arg << '\n' << kUsage << '\n' << std::flush;
      return kExitUsage;
    }
  }
  return std::nullopt;
}

}  // namespace

int run(std::span<const std::string> args, std::ostream& out) {
  std::vector<std::string> rest;
  if (const std::optional<int> status = takeOptions(args, rest, out)) return *status;
  const Preparation prep = prepare(rest, loadFile);
  print(prep.messages, out);
  if (prep.usage_error) return kExitUsage;
  if (!prep.inputs) return kExitFailure;

  std::optional<ImageFile> file;
  try {
    file.emplace(std::string(kImageFileName));
    const Assembly assembly =
        writeImage(*prep.inputs, [&](std::span<const char> bytes) { file->write(bytes); });
    file->commit();
    print(assembly.messages, out);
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
