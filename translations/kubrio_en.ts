<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pt_BR">
<context>
    <name>BackupDialogs</name>
    <message>
        <source>Fazer cópia de segurança</source>
        <translation>Make a backup</translation>
    </message>
    <message>
        <source>Restaurar cópia</source>
        <translation>Restore a backup</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Endereço do kit inválido em %1: &quot;%2&quot;: %3.</source>
        <translation>Invalid kit address in %1: &quot;%2&quot;: %3.</translation>
    </message>
    <message>
        <source>Porta local inválida em %1: &quot;%2&quot;: %3.</source>
        <translation>Invalid local port in %1: &quot;%2&quot;: %3.</translation>
    </message>
    <message>
        <source>configurações</source>
        <translation>settings</translation>
    </message>
    <message>
        <source>Uso: kubrio [opções]
</source>
        <translation>Usage: kubrio [options]
</translation>
    </message>
    <message>
        <source>
Kubrio: controle do kit Kubrio pela rede Wi-Fi, laboratórios e firmware do módulo.

Opções:
</source>
        <translation>
Kubrio: control of the Kubrio kit over the Wi-Fi network, labs and the module&apos;s firmware.

Options:
</translation>
    </message>
    <message>
        <source>pasta atual</source>
        <translation>current folder</translation>
    </message>
    <message>
        <source>linha de comando</source>
        <translation>command line</translation>
    </message>
    <message>
        <source>configuração data/dir</source>
        <translation>data/dir setting</translation>
    </message>
    <message>
        <source>
Pasta de dados em uso: %1 (%2)
  Escolhida por --data-dir, pela configuração data/dir, por --user-data
  (%3) ou, sem nenhum deles, a pasta atual. Uma pasta
  que falta é criada quando a pasta acima dela existe.
Configurações: %4
Arquivos de laboratório (.kubrio-lab) dados depois das opções são importados,
no programa que já estiver aberto com a mesma pasta de dados.
</source>
        <translation>
Data folder in use: %1 (%2)
  Chosen by --data-dir, by the data/dir setting, by --user-data
  (%3) or, with none of them, the current folder. A missing
  folder is created when the folder above it exists.
Settings: %4
Lab files (.kubrio-lab) given after the options are imported,
into the program already open with the same data folder.
</translation>
    </message>
    <message>
        <source> Use --help para ver as opções.</source>
        <translation> Use --help to see the options.</translation>
    </message>
    <message>
        <source>Opção desconhecida: %1.</source>
        <translation>Unknown option: %1.</translation>
    </message>
    <message>
        <source>Opções desconhecidas: %1.</source>
        <translation>Unknown options: %1.</translation>
    </message>
    <message>
        <source>Mostra esta ajuda.</source>
        <translation>Shows this help.</translation>
    </message>
    <message>
        <source>Endereço do kit (ENDEREÇO:PORTA).</source>
        <translation>Kit address (ADDRESS:PORT).</translation>
    </message>
    <message>
        <source>ENDEREÇO:PORTA</source>
        <translation>ADDRESS:PORT</translation>
    </message>
    <message>
        <source>Porta UDP local (0: qualquer).</source>
        <translation>Local UDP port (0: any).</translation>
    </message>
    <message>
        <source>PORTA</source>
        <translation>PORT</translation>
    </message>
    <message>
        <source>Usa uma rede fixa com este nome.</source>
        <translation>Uses a fixed network with this name.</translation>
    </message>
    <message>
        <source>NOME</source>
        <translation>NAME</translation>
    </message>
    <message>
        <source>Usa o simulador do kit (kitsim) neste computador.</source>
        <translation>Uses the kit simulator (kitsim) on this computer.</translation>
    </message>
    <message>
        <source>Mostra a versão.</source>
        <translation>Shows the version.</translation>
    </message>
    <message>
        <source>Pasta de dados (Data, Logs, Firmwares).</source>
        <translation>Data folder (Data, Logs, Firmwares).</translation>
    </message>
    <message>
        <source>PASTA</source>
        <translation>FOLDER</translation>
    </message>
    <message>
        <source>Usa a pasta de dados do usuário, se nada mais a escolhe.</source>
        <translation>Uses the user&apos;s data folder, if nothing else chooses one.</translation>
    </message>
    <message>
        <source>kubrio: --data-dir precisa de uma pasta.
</source>
        <translation>kubrio: --data-dir needs a folder.
</translation>
    </message>
</context>
<context>
    <name>Esptool</name>
    <message>
        <source>esptool não encontrado. Procurado em: %1. Instale com &quot;pipx install esptool&quot; (ou pelo pacote esptool da distribuição, onde houver); versões que funcionam: 2.x, 3.x, 4.8 e 5.3.</source>
        <translation>esptool not found. Looked in: %1. Install it with &quot;pipx install esptool&quot; (or from the distribution&apos;s esptool package, where there is one); versions that work: 2.x, 3.x, 4.8 and 5.3.</translation>
    </message>
    <message>
        <source>o esptool não pôde ser iniciado: falta permissão de execução. Dê permissão de execução ao arquivo (chmod +x) ou escolha outro esptool em Configurações.</source>
        <translation>esptool could not be started: it lacks execute permission. Make the file executable (chmod +x) or choose another esptool in Settings.</translation>
    </message>
    <message>
        <source>o esptool não pôde ser iniciado: o arquivo ou a pasta não existe. Confira o esptool em Configurações.</source>
        <translation>esptool could not be started: the file or the folder does not exist. Check esptool in Settings.</translation>
    </message>
    <message>
        <source>o esptool não pôde ser iniciado. Confira o esptool em Configurações e tente de novo.</source>
        <translation>esptool could not be started. Check esptool in Settings and try again.</translation>
    </message>
    <message>
        <source>Erro: %1 - %2 (%3)</source>
        <translation>Error: %1 - %2 (%3)</translation>
    </message>
    <message>
        <source>Erro: %1 - o esptool foi interrompido antes de terminar</source>
        <translation>Error: %1 - esptool was interrupted before it finished</translation>
    </message>
    <message>
        <source>o esptool terminou com falha sem dizer o motivo. Tente de novo.</source>
        <translation>esptool failed without saying why. Try again.</translation>
    </message>
    <message>
        <source>a comunicação com o módulo pela porta serial falhou. Confira o cabo USB e tente de novo. (%1)</source>
        <translation>the communication with the module over the serial port failed. Check the USB cable and try again. (%1)</translation>
    </message>
    <message>
        <source>o esptool parou com um erro. Veja as mensagens acima e tente de novo. (%1)</source>
        <translation>esptool stopped with an error. See the messages above and try again. (%1)</translation>
    </message>
    <message>
        <source>Erro: %1 - %2</source>
        <translation>Error: %1 - %2</translation>
    </message>
    <message>
        <source>Dica: sem permissão na porta. O usuário precisa estar no grupo dialout (sudo usermod -aG dialout $USER) e entrar de novo na sessão.</source>
        <translation>Hint: no permission on the port. The user must be in the dialout group (sudo usermod -aG dialout $USER) and log in again.</translation>
    </message>
    <message>
        <source>Dica: o módulo não respondeu. Segure o botão de boot (FLASH) do módulo ao iniciar e tente de novo.</source>
        <translation>Hint: the module did not answer. Hold the module&apos;s boot (FLASH) button while starting and try again.</translation>
    </message>
    <message>
        <source>O módulo pode precisar de uma nova gravação.</source>
        <translation>The module may need to be flashed again.</translation>
    </message>
</context>
<context>
    <name>FirmwareCatalogue</name>
    <message>
        <source>versão %1 de %2</source>
        <translation>version %1 of %2</translation>
    </message>
    <message>
        <source>Firmware atualizado: </source>
        <translation>Firmware updated: </translation>
    </message>
    <message>
        <source>Catálogo em dia.</source>
        <translation>Catalogue up to date.</translation>
    </message>
    <message>
        <source>Firmware em dia: </source>
        <translation>Firmware up to date: </translation>
    </message>
    <message>
        <source>Sem internet: o catálogo não foi consultado.</source>
        <translation>No internet: the catalogue was not checked.</translation>
    </message>
    <message>
        <source>Na rede do kit não há internet: o catálogo não foi consultado.</source>
        <translation>The kit&apos;s network has no internet: the catalogue was not checked.</translation>
    </message>
    <message>
        <source>Servidor de atualizações inacessível: </source>
        <translation>Update server unreachable: </translation>
    </message>
    <message>
        <source>Certificado do servidor recusado: o catálogo não foi consultado.</source>
        <translation>Server certificate refused: the catalogue was not checked.</translation>
    </message>
    <message>
        <source>Erro do servidor (código %1).</source>
        <translation>Server error (code %1).</translation>
    </message>
    <message>
        <source>Resposta do servidor não reconhecida.</source>
        <translation>Server answer not recognised.</translation>
    </message>
    <message>
        <source>Falha ao guardar o catálogo: </source>
        <translation>Could not keep the catalogue: </translation>
    </message>
    <message>
        <source>Verificando atualizações. Aguarde ...</source>
        <translation>Checking for updates. Please wait ...</translation>
    </message>
    <message>
        <source>%1 arquivo(s) de outras placas</source>
        <translation>%1 file(s) of other boards</translation>
    </message>
    <message>
        <source>Entrada do catálogo recusada: valores inválidos</source>
        <translation>Catalogue entry refused: invalid values</translation>
    </message>
    <message>
        <source>Arquivo de firmware recusado: nome inválido</source>
        <translation>Firmware file refused: invalid name</translation>
    </message>
    <message>
        <source>Arquivo de firmware recusado: endereço não seguro</source>
        <translation>Firmware file refused: address not secure</translation>
    </message>
    <message>
        <source>Firmware %1 disponível</source>
        <translation>Firmware %1 available</translation>
    </message>
    <message>
        <source>Data </source>
        <translation>Date </translation>
    </message>
    <message>
        <source>Firmware: %1</source>
        <translation>Firmware: %1</translation>
    </message>
    <message>
        <source>Data: </source>
        <translation>Date: </translation>
    </message>
    <message>
        <source>Nenhum arquivo de firmware disponível</source>
        <translation>No firmware file available</translation>
    </message>
</context>
<context>
    <name>FirmwareError</name>
    <message>
        <source>Entrada do catálogo não é um objeto JSON.</source>
        <translation>Catalogue entry is not a JSON object.</translation>
    </message>
    <message>
        <source>Dados de firmware inválidos.</source>
        <translation>Invalid firmware data.</translation>
    </message>
    <message>
        <source>Servidor de atualizações não configurado.</source>
        <translation>Update server not set.</translation>
    </message>
    <message>
        <source>Catálogo sem lista de firmwares.</source>
        <translation>Catalogue without a list of firmwares.</translation>
    </message>
    <message>
        <source>Operação cancelada.</source>
        <translation>Operation cancelled.</translation>
    </message>
    <message>
        <source>Não foi possível criar o arquivo de firmware.</source>
        <translation>Could not create the firmware file.</translation>
    </message>
    <message>
        <source>Não foi possível gravar o arquivo de firmware.</source>
        <translation>Could not write the firmware file.</translation>
    </message>
    <message>
        <source>Endereço recusado: só HTTPS é aceito.</source>
        <translation>Address refused: only HTTPS is accepted.</translation>
    </message>
    <message>
        <source>Resposta grande demais.</source>
        <translation>Answer too large.</translation>
    </message>
    <message>
        <source>Não foi possível gravar o arquivo.</source>
        <translation>Could not write the file.</translation>
    </message>
    <message>
        <source>Certificado do servidor não confiável. Conexão recusada.</source>
        <translation>Server certificate not trusted. Connection refused.</translation>
    </message>
    <message>
        <source>Tempo de espera esgotado.</source>
        <translation>Timed out.</translation>
    </message>
    <message>
        <source>Falha de comunicação com o servidor.</source>
        <translation>Communication with the server failed.</translation>
    </message>
    <message>
        <source>Download incompleto.</source>
        <translation>Incomplete download.</translation>
    </message>
    <message>
        <source>Arquivo de certificados de teste inválido.</source>
        <translation>Invalid test certificate file.</translation>
    </message>
    <message>
        <source>Servidor de atualizações inválido nas configurações.</source>
        <translation>Invalid update server in the settings.</translation>
    </message>
</context>
<context>
    <name>FlashImage</name>
    <message>
        <source>Arquivo não encontrado: %1</source>
        <translation>File not found: %1</translation>
    </message>
    <message>
        <source>Arquivo vazio: %1</source>
        <translation>Empty file: %1</translation>
    </message>
    <message>
        <source>%1 (%2 bytes em %3) passa do fim da flash de %4 KB.</source>
        <translation>%1 (%2 bytes at %3) goes past the end of the %4 KB flash.</translation>
    </message>
    <message>
        <source>%1 (%2 bytes em %3) invade a área de %4 em %5.</source>
        <translation>%1 (%2 bytes at %3) overlaps the area of %4 at %5.</translation>
    </message>
</context>
<context>
    <name>FlashProgress</name>
    <message>
        <source>Gravando arquivo %1 de %2</source>
        <translation>Writing file %1 of %2</translation>
    </message>
    <message>
        <source>Conectando ao módulo...</source>
        <translation>Connecting to the module...</translation>
    </message>
    <message>
        <source>Apagando a flash...</source>
        <translation>Erasing the flash...</translation>
    </message>
    <message>
        <source>Flash apagada</source>
        <translation>Flash erased</translation>
    </message>
</context>
<context>
    <name>FloorFile</name>
    <message>
        <source>Falta o número &quot;%1&quot; em %2.</source>
        <translation>The number &quot;%1&quot; is missing in %2.</translation>
    </message>
    <message>
        <source>Ponto inválido em %1: use [x, y] em metros.</source>
        <translation>Invalid point in %1: use [x, y] in metres.</translation>
    </message>
    <message>
        <source>Ponto fora do chão em %1.</source>
        <translation>Point off the floor in %1.</translation>
    </message>
    <message>
        <source>fita %1</source>
        <translation>tape %1</translation>
    </message>
    <message>
        <source>A %1 não é um objeto.</source>
        <translation>Not an object: %1.</translation>
    </message>
    <message>
        <source>Largura absurda na %1: de 0 a %2 m.</source>
        <translation>Absurd width in %1: from 0 to %2 m.</translation>
    </message>
    <message>
        <source>A pista da %1 não cabe no chão.</source>
        <translation>The track of %1 does not fit on the floor.</translation>
    </message>
    <message>
        <source>A %1 precisa de pelo menos dois pontos.</source>
        <translation>At least two points are needed in %1.</translation>
    </message>
    <message>
        <source>Pontos demais: no máximo %1.</source>
        <translation>Too many points: at most %1.</translation>
    </message>
    <message>
        <source>O arquivo de chão não é um JSON válido.</source>
        <translation>The floor file is not valid JSON.</translation>
    </message>
    <message>
        <source>chão</source>
        <translation>floor</translation>
    </message>
    <message>
        <source>Tamanho de chão absurdo: %1 m × %2 m (cada lado de %3 a %4 m).</source>
        <translation>Absurd floor size: %1 m × %2 m (each side from %3 to %4 m).</translation>
    </message>
    <message>
        <source>O chão não tem pose de partida (&quot;start&quot;).</source>
        <translation>The floor has no starting pose (&quot;start&quot;).</translation>
    </message>
    <message>
        <source>partida</source>
        <translation>start</translation>
    </message>
    <message>
        <source>A partida está fora do chão.</source>
        <translation>The start is off the floor.</translation>
    </message>
    <message>
        <source>luz</source>
        <translation>light</translation>
    </message>
    <message>
        <source>A luz está fora do chão.</source>
        <translation>The light is off the floor.</translation>
    </message>
    <message>
        <source>Chão</source>
        <translation>Floor</translation>
    </message>
    <message>
        <source>Não foi possível abrir o arquivo de chão %1.</source>
        <translation>Could not open the floor file %1.</translation>
    </message>
    <message>
        <source>O arquivo de chão é grande demais.</source>
        <translation>The floor file is too large.</translation>
    </message>
    <message>
        <source>Pista com linha</source>
        <translation>Line track</translation>
    </message>
    <message>
        <source>Quadrado</source>
        <translation>Square</translation>
    </message>
    <message>
        <source>Labirinto</source>
        <translation>Maze</translation>
    </message>
    <message>
        <source>Chão vazio</source>
        <translation>Empty floor</translation>
    </message>
</context>
<context>
    <name>FrameDecoder</name>
    <message>
        <source>%1=%2 sem nome conhecido</source>
        <translation>%1=%2 has no known name</translation>
    </message>
    <message>
        <source>valor %1, esperado %2</source>
        <translation>value %1, expected %2</translation>
    </message>
    <message>
        <source> ou </source>
        <translation> or </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>TAMANHO ERRADO</source>
        <translation>WRONG LENGTH</translation>
    </message>
    <message>
        <source>CRC ERRADO</source>
        <translation>BAD CRC</translation>
    </message>
    <message>
        <source>COMANDO DESCONHECIDO</source>
        <translation>UNKNOWN COMMAND</translation>
    </message>
    <message>
        <source>bytes após os dados não são zero</source>
        <translation>bytes after the data are not zero</translation>
    </message>
    <message>
        <source>%1 bytes, esperados %2</source>
        <translation>%1 bytes, expected %2</translation>
    </message>
    <message>
        <source>CRC %1, esperado %2</source>
        <translation>CRC %1, expected %2</translation>
    </message>
</context>
<context>
    <name>KeyMoves</name>
    <message>
        <source>F</source>
        <translation>F</translation>
    </message>
    <message>
        <source>Frente</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>FE</source>
        <translation>FL</translation>
    </message>
    <message>
        <source>Frente à esquerda</source>
        <translation>Forward left</translation>
    </message>
    <message>
        <source>FD</source>
        <translation>FR</translation>
    </message>
    <message>
        <source>Frente à direita</source>
        <translation>Forward right</translation>
    </message>
    <message>
        <source>T</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Trás</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>TE</source>
        <translation>BL</translation>
    </message>
    <message>
        <source>Trás à esquerda</source>
        <translation>Back left</translation>
    </message>
    <message>
        <source>TD</source>
        <translation>BR</translation>
    </message>
    <message>
        <source>Trás à direita</source>
        <translation>Back right</translation>
    </message>
</context>
<context>
    <name>KitVocabulary</name>
    <message>
        <source>PARADO</source>
        <translation>STOPPED</translation>
    </message>
    <message>
        <source>TRAS</source>
        <translation>BACK</translation>
    </message>
    <message>
        <source>FRENTE</source>
        <translation>FORWARD</translation>
    </message>
    <message>
        <source>TRAS_ESQUERDA</source>
        <translation>BACK_LEFT</translation>
    </message>
    <message>
        <source>TRAS_DIREITA</source>
        <translation>BACK_RIGHT</translation>
    </message>
    <message>
        <source>FRENTE_ESQUERDA</source>
        <translation>FORWARD_LEFT</translation>
    </message>
    <message>
        <source>FRENTE_DIREITA</source>
        <translation>FORWARD_RIGHT</translation>
    </message>
    <message>
        <source>LED Vermelho</source>
        <translation>Red LED</translation>
    </message>
    <message>
        <source>LED Verde</source>
        <translation>Green LED</translation>
    </message>
    <message>
        <source>LED Amarelo</source>
        <translation>Yellow LED</translation>
    </message>
    <message>
        <source>(1)DÓ</source>
        <translation>(1)C</translation>
    </message>
    <message>
        <source>(1)DÓ#</source>
        <translation>(1)C#</translation>
    </message>
    <message>
        <source>(1)RÉ</source>
        <translation>(1)D</translation>
    </message>
    <message>
        <source>(1)RÉ#</source>
        <translation>(1)D#</translation>
    </message>
    <message>
        <source>(1)MI</source>
        <translation>(1)E</translation>
    </message>
    <message>
        <source>(1)FÁ</source>
        <translation>(1)F</translation>
    </message>
    <message>
        <source>(1)FÁ#</source>
        <translation>(1)F#</translation>
    </message>
    <message>
        <source>(1)SOL</source>
        <translation>(1)G</translation>
    </message>
    <message>
        <source>(1)SOL#</source>
        <translation>(1)G#</translation>
    </message>
    <message>
        <source>(1)LÁ</source>
        <translation>(1)A</translation>
    </message>
    <message>
        <source>(1)LÁ#</source>
        <translation>(1)A#</translation>
    </message>
    <message>
        <source>(1)SI</source>
        <translation>(1)B</translation>
    </message>
    <message>
        <source>(2)DÓ</source>
        <translation>(2)C</translation>
    </message>
    <message>
        <source>(2)DÓ#</source>
        <translation>(2)C#</translation>
    </message>
    <message>
        <source>(2)RÉ</source>
        <translation>(2)D</translation>
    </message>
    <message>
        <source>(2)RÉ#</source>
        <translation>(2)D#</translation>
    </message>
    <message>
        <source>(2)MI</source>
        <translation>(2)E</translation>
    </message>
    <message>
        <source>(2)FÁ</source>
        <translation>(2)F</translation>
    </message>
    <message>
        <source>(2)FÁ#</source>
        <translation>(2)F#</translation>
    </message>
    <message>
        <source>(2)SOL</source>
        <translation>(2)G</translation>
    </message>
    <message>
        <source>(2)SOL#</source>
        <translation>(2)G#</translation>
    </message>
    <message>
        <source>(2)LÁ</source>
        <translation>(2)A</translation>
    </message>
    <message>
        <source>(2)LÁ#</source>
        <translation>(2)A#</translation>
    </message>
    <message>
        <source>(2)SI</source>
        <translation>(2)B</translation>
    </message>
    <message>
        <source>buzzer</source>
        <translation>buzzer</translation>
    </message>
    <message>
        <source>LED vermelho</source>
        <translation>red LED</translation>
    </message>
    <message>
        <source>LED amarelo</source>
        <translation>yellow LED</translation>
    </message>
    <message>
        <source>LED verde</source>
        <translation>green LED</translation>
    </message>
</context>
<context>
    <name>LabDatabase</name>
    <message>
        <source>Banco de dados indisponível.</source>
        <translation>Database unavailable.</translation>
    </message>
    <message>
        <source>Não foi possível criar arquivo.</source>
        <translation>Could not create the file.</translation>
    </message>
</context>
<context>
    <name>LabFileDialogs</name>
    <message>
        <source>Laboratório Kubrio (*.kubrio-lab)</source>
        <translation>Kubrio lab (*.kubrio-lab)</translation>
    </message>
    <message>
        <source>Exportar</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Importar</source>
        <translation>Import</translation>
    </message>
</context>
<context>
    <name>LabTransfer</name>
    <message>
        <source> não é um número inteiro</source>
        <translation> is not a whole number</translation>
    </message>
    <message>
        <source>o evento %1</source>
        <translation>event %1</translation>
    </message>
    <message>
        <source> não é um objeto</source>
        <translation> is not an object</translation>
    </message>
    <message>
        <source> está fora de ordem (EvtOrder)</source>
        <translation> is out of order (EvtOrder)</translation>
    </message>
    <message>
        <source>: Detail falta ou não é texto</source>
        <translation>: Detail is missing or is not text</translation>
    </message>
    <message>
        <source>: Detail é longo demais</source>
        <translation>: Detail is too long</translation>
    </message>
    <message>
        <source> falta</source>
        <translation> is missing</translation>
    </message>
    <message>
        <source> vale %1, fora do intervalo de %2 a %3</source>
        <translation> is %1, outside the range %2 to %3</translation>
    </message>
    <message>
        <source>o arquivo é grande demais</source>
        <translation>the file is too large</translation>
    </message>
    <message>
        <source>o arquivo não está em UTF-8</source>
        <translation>the file is not in UTF-8</translation>
    </message>
    <message>
        <source>o JSON está incompleto ou danificado (posição %1)</source>
        <translation>the JSON is incomplete or damaged (position %1)</translation>
    </message>
    <message>
        <source>o JSON não é um objeto</source>
        <translation>the JSON is not an object</translation>
    </message>
    <message>
        <source>não é um arquivo de laboratório do Kubrio</source>
        <translation>it is not a Kubrio lab file</translation>
    </message>
    <message>
        <source>a versão</source>
        <translation>the version</translation>
    </message>
    <message>
        <source>foi feito por uma versão mais nova do programa</source>
        <translation>it was made by a newer version of the program</translation>
    </message>
    <message>
        <source>a versão %1 não existe</source>
        <translation>version %1 does not exist</translation>
    </message>
    <message>
        <source>o tipo de laboratório &quot;%1&quot; não existe</source>
        <translation>the lab kind &quot;%1&quot; does not exist</translation>
    </message>
    <message>
        <source>o nome falta ou não é texto</source>
        <translation>the name is missing or is not text</translation>
    </message>
    <message>
        <source>o nome tem mais de %1 caracteres</source>
        <translation>the name has more than %1 characters</translation>
    </message>
    <message>
        <source>a lista de eventos falta</source>
        <translation>the list of events is missing</translation>
    </message>
    <message>
        <source>tem %1 eventos, mais que o limite de %2</source>
        <translation>it has %1 events, more than the limit of %2</translation>
    </message>
    <message>
        <source>o laboratório não existe mais</source>
        <translation>the lab no longer exists</translation>
    </message>
    <message>
        <source>não foi possível criar o arquivo; escolha outra pasta ou outro nome (%1)</source>
        <translation>could not create the file; choose another folder or another name (%1)</translation>
    </message>
    <message>
        <source>não foi possível gravar o arquivo; verifique o disco e tente de novo (%1)</source>
        <translation>could not write the file; check the disk and try again (%1)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; não foi importado: %2.</source>
        <translation>&quot;%1&quot; was not imported: %2.</translation>
    </message>
</context>
<context>
    <name>LabWidgets</name>
    <message>
        <source>+  Adicionar</source>
        <translation>+  Add</translation>
    </message>
    <message>
        <source>Adicionar</source>
        <translation>Add</translation>
    </message>
</context>
<context>
    <name>PathPlan</name>
    <message>
        <source>virado para o mesmo lado da partida</source>
        <translation>facing the same way as at the start</translation>
    </message>
    <message>
        <source>virado para o lado oposto ao da partida</source>
        <translation>facing the opposite way from the start</translation>
    </message>
    <message>
        <source>virado %1° para a esquerda</source>
        <translation>turned %1° to the left</translation>
    </message>
    <message>
        <source>virado %1° para a direita</source>
        <translation>turned %1° to the right</translation>
    </message>
    <message>
        <source>O carro termina a %1 m da partida, %2.</source>
        <translation>The car ends %1 m from the start, %2.</translation>
    </message>
</context>
<context>
    <name>PathRecording</name>
    <message>
        <source>Gravar percurso</source>
        <translation>Record route</translation>
    </message>
    <message>
        <source>1 passo gravado. Nome do novo laboratório:</source>
        <translation>1 step recorded. Name of the new lab:</translation>
    </message>
    <message>
        <source>%1 passos gravados. Nome do novo laboratório:</source>
        <translation>%1 steps recorded. Name of the new lab:</translation>
    </message>
    <message>
        <source>Nome do arquivo</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>Salvar</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>PortWatcher</name>
    <message>
        <source>nº </source>
        <translation>no. </translation>
    </message>
</context>
<context>
    <name>ProgrammedCarRun</name>
    <message>
        <source>Erro desconhecido</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>SensorModes</name>
    <message>
        <source>Segue luz</source>
        <translation>Follows light</translation>
    </message>
    <message>
        <source>Segue linha</source>
        <translation>Follows line</translation>
    </message>
    <message>
        <source>Rejeita luz</source>
        <translation>Avoids light</translation>
    </message>
    <message>
        <source>Rejeita linha</source>
        <translation>Avoids line</translation>
    </message>
    <message>
        <source>Simples</source>
        <translation>Single</translation>
    </message>
    <message>
        <source>Duplo</source>
        <translation>Dual</translation>
    </message>
    <message>
        <source>Sensor ON</source>
        <translation>Sensor ON</translation>
    </message>
    <message>
        <source>Sensor OFF</source>
        <translation>Sensor OFF</translation>
    </message>
</context>
<context>
    <name>SerialConsole</name>
    <message>
        <source>A porta %1 não existe. Confira o cabo e escolha a porta de novo.</source>
        <translation>Port %1 does not exist. Check the cable and choose the port again.</translation>
    </message>
    <message>
        <source>%1 não é um dispositivo serial.</source>
        <translation>%1 is not a serial device.</translation>
    </message>
    <message>
        <source>Sem permissão para abrir %1. </source>
        <translation>No permission to open %1. </translation>
    </message>
    <message>
        <source>A porta %1 está em uso por outro programa. Feche-o e tente de novo.</source>
        <translation>Port %1 is in use by another program. Close it and try again.</translation>
    </message>
    <message>
        <source>A porta %1 não abriu como porta serial: confira o cabo e escolha a porta de novo (%2).</source>
        <translation>Port %1 did not open as a serial port: check the cable and choose the port again (%2).</translation>
    </message>
    <message>
        <source>O usuário precisa estar no grupo dialout (sudo usermod -aG dialout $USER) e entrar de novo na sessão.</source>
        <translation>The user must be in the dialout group (sudo usermod -aG dialout $USER) and log in again.</translation>
    </message>
</context>
<context>
    <name>SessionLog</name>
    <message>
        <source>Não foi possível criar a pasta de logs %1: confira a permissão da pasta de dados ou escolha outra em Configurações</source>
        <translation>Could not create the log folder %1: check the data folder&apos;s permission or choose another in Settings</translation>
    </message>
    <message>
        <source>Não foi possível criar o log em %1: confira a permissão e o espaço livre da pasta de logs (%2)</source>
        <translation>Could not create the log in %1: check the permission and the free space of the log folder (%2)</translation>
    </message>
    <message>
        <source>Não foi possível gravar o log %1: confira o espaço livre e a permissão da pasta de logs (%2)</source>
        <translation>Could not write the log %1: check the free space and the permission of the log folder (%2)</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Só endereços https:// são aceitos.</source>
        <translation>Only https:// addresses are accepted.</translation>
    </message>
    <message>
        <source>Use só o endereço do servidor, como https://servidor.com.br</source>
        <translation>Use only the server&apos;s address, such as https://server.com</translation>
    </message>
    <message>
        <source>Informe a chave.</source>
        <translation>Enter the key.</translation>
    </message>
    <message>
        <source>A chave tem 36 caracteres no formato 8-4-4-4-12.</source>
        <translation>The key has 36 characters in the form 8-4-4-4-12.</translation>
    </message>
    <message>
        <source>Arquivo não encontrado.</source>
        <translation>File not found.</translation>
    </message>
    <message>
        <source>Use ENDEREÇO:PORTA, como 192.168.4.1:1025.</source>
        <translation>Use ADDRESS:PORT, such as 192.168.4.1:1025.</translation>
    </message>
    <message>
        <source>Use um número de 0 a 65535 (0: qualquer).</source>
        <translation>Use a number from 0 to 65535 (0: any).</translation>
    </message>
    <message>
        <source>Use o caminho completo da pasta.</source>
        <translation>Use the folder&apos;s full path.</translation>
    </message>
    <message>
        <source>Este caminho é um arquivo, não uma pasta.</source>
        <translation>This path is a file, not a folder.</translation>
    </message>
    <message>
        <source>A pasta que conteria esta não existe.</source>
        <translation>The folder that would hold this one does not exist.</translation>
    </message>
    <message>
        <source>O limite dos logs é de pelo menos 1 MB.</source>
        <translation>The log limit is at least 1 MB.</translation>
    </message>
    <message>
        <source>Não foi possível gravar o arquivo de configurações: </source>
        <translation>Could not write the settings file: </translation>
    </message>
</context>
<context>
    <name>StoreError</name>
    <message>
        <source>sem permissão</source>
        <translation>no permission</translation>
    </message>
    <message>
        <source>o disco só pode ser lido</source>
        <translation>the disk is read-only</translation>
    </message>
    <message>
        <source>o disco está cheio</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>parte do caminho é um arquivo</source>
        <translation>part of the path is a file</translation>
    </message>
    <message>
        <source>erro %1</source>
        <translation>error %1</translation>
    </message>
    <message>
        <source>A pasta de dados %1 não é uma pasta.</source>
        <translation>The data folder %1 is not a folder.</translation>
    </message>
    <message>
        <source>A pasta de dados %1 não existe e não pode ser criada: a pasta %2 não existe.</source>
        <translation>The data folder %1 does not exist and cannot be created: the folder %2 does not exist.</translation>
    </message>
    <message>
        <source>Não foi possível criar a pasta de dados %1 (%2).</source>
        <translation>Could not create the data folder %1 (%2).</translation>
    </message>
    <message>
        <source>Não é possível gravar na pasta de dados %1 (%2).</source>
        <translation>Cannot write to the data folder %1 (%2).</translation>
    </message>
    <message>
        <source>O banco de dados antigo não pôde ser guardado, e nada foi apagado. </source>
        <translation>The old database could not be kept aside, and nothing was deleted. </translation>
    </message>
    <message>
        <source>Já existe uma transação aberta</source>
        <translation>A transaction is already open</translation>
    </message>
    <message>
        <source>Transação já encerrada</source>
        <translation>Transaction already finished</translation>
    </message>
    <message>
        <source>Banco de dados não aberto</source>
        <translation>Database not open</translation>
    </message>
    <message>
        <source>O módulo de dados foi encerrado</source>
        <translation>The data module was closed</translation>
    </message>
    <message>
        <source>Erro ao criar diretório: %1</source>
        <translation>Error creating folder: %1</translation>
    </message>
    <message>
        <source>Campo não encontrado: &quot;DBVersion&quot;</source>
        <translation>Field not found: &quot;DBVersion&quot;</translation>
    </message>
    <message>
        <source>Consulta sem registros</source>
        <translation>Query returned no rows</translation>
    </message>
    <message>
        <source>O banco de dados era de uma versão antiga, e um novo foi criado. O antigo foi guardado em %1.</source>
        <translation>The database was from an old version, and a new one was created. The old one was kept in %1.</translation>
    </message>
    <message>
        <source>O banco de dados não pode ser refeito durante uma transação</source>
        <translation>The database cannot be rebuilt during a transaction</translation>
    </message>
    <message>
        <source>O banco de dados está sendo refeito</source>
        <translation>The database is being rebuilt</translation>
    </message>
    <message>
        <source>O arquivo de laboratório não existe mais.</source>
        <translation>The lab file no longer exists.</translation>
    </message>
    <message>
        <source>Registro sem chave: não há o que restaurar.</source>
        <translation>Record without a key: there is nothing to restore.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; não é uma cópia do Kubrio: %2. Escolha um arquivo gravado por &quot;Fazer cópia de segurança&quot;.</source>
        <translation>&quot;%1&quot; is not a Kubrio backup: %2. Choose a file written by &quot;Make a backup&quot;.</translation>
    </message>
    <message>
        <source>o arquivo não é um banco de dados</source>
        <translation>the file is not a database</translation>
    </message>
    <message>
        <source>o arquivo está danificado</source>
        <translation>the file is damaged</translation>
    </message>
    <message>
        <source>A cópia não pode substituir o próprio banco de dados em uso. Escolha outro nome ou outra pasta.</source>
        <translation>The backup cannot replace the database in use. Choose another name or another folder.</translation>
    </message>
    <message>
        <source>A cópia não foi gravada em %1: %2.</source>
        <translation>The backup was not written to %1: %2.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; não pôde ser lido: %2.</source>
        <translation>&quot;%1&quot; could not be read: %2.</translation>
    </message>
    <message>
        <source>falta a tabela %1</source>
        <translation>the table %1 is missing</translation>
    </message>
    <message>
        <source>%1 não é uma tabela</source>
        <translation>%1 is not a table</translation>
    </message>
    <message>
        <source>falta a coluna %1 em %2</source>
        <translation>the column %1 is missing in %2</translation>
    </message>
    <message>
        <source>a tabela %1 tem a coluna estranha %2</source>
        <translation>the table %1 has the unknown column %2</translation>
    </message>
    <message>
        <source>falta a linha de TabApp</source>
        <translation>the TabApp row is missing</translation>
    </message>
    <message>
        <source>o formato %1 não é o deste programa</source>
        <translation>the format %1 is not this program&apos;s</translation>
    </message>
    <message>
        <source>o arquivo não pôde ser lido como banco de dados</source>
        <translation>the file could not be read as a database</translation>
    </message>
    <message>
        <source>&quot;%1&quot; é o banco de dados em uso, não uma cópia. Escolha um arquivo gravado por &quot;Fazer cópia de segurança&quot;.</source>
        <translation>&quot;%1&quot; is the database in use, not a backup. Choose a file written by &quot;Make a backup&quot;.</translation>
    </message>
    <message>
        <source>os dados dela não cabem nas tabelas deste programa</source>
        <translation>its data does not fit this program&apos;s tables</translation>
    </message>
    <message>
        <source>A cópia não foi restaurada, e a biblioteca ficou como estava: %1.</source>
        <translation>The backup was not restored, and the library was left as it was: %1.</translation>
    </message>
    <message>
        <source>não é um arquivo comum (é um FIFO, um dispositivo ou um soquete); escolha um arquivo comum</source>
        <translation>not a regular file (it is a FIFO, a device or a socket); choose a regular file</translation>
    </message>
    <message>
        <source>o arquivo não existe; verifique o nome e a pasta</source>
        <translation>the file does not exist; check the name and the folder</translation>
    </message>
    <message>
        <source>a pasta escolhida não existe; escolha outra pasta</source>
        <translation>the chosen folder does not exist; choose another folder</translation>
    </message>
    <message>
        <source>não há permissão para ler o arquivo; peça acesso a ele ou copie-o para uma pasta sua</source>
        <translation>no permission to read the file; ask for access to it or copy it to a folder of yours</translation>
    </message>
    <message>
        <source>não há permissão para gravar nessa pasta; escolha uma pasta sua</source>
        <translation>no permission to write to that folder; choose a folder of yours</translation>
    </message>
    <message>
        <source>é uma pasta, não um arquivo; escolha um arquivo dentro dela</source>
        <translation>it is a folder, not a file; choose a file inside it</translation>
    </message>
    <message>
        <source>já existe uma pasta com esse nome; escolha outro nome</source>
        <translation>a folder with that name already exists; choose another name</translation>
    </message>
    <message>
        <source>o caminho passa por um link simbólico que aponta para si mesmo; escolha o arquivo pela pasta verdadeira</source>
        <translation>the path goes through a symbolic link that points to itself; choose the file through the real folder</translation>
    </message>
    <message>
        <source>uma parte do caminho é um arquivo, não uma pasta; verifique o caminho</source>
        <translation>part of the path is a file, not a folder; check the path</translation>
    </message>
    <message>
        <source>o nome ou o caminho é longo demais; use um nome mais curto</source>
        <translation>the name or the path is too long; use a shorter name</translation>
    </message>
    <message>
        <source>o disco é só para leitura; escolha outra pasta</source>
        <translation>the disk is read-only; choose another folder</translation>
    </message>
    <message>
        <source>não há espaço no disco; libere espaço ou escolha outro disco</source>
        <translation>there is no space on the disk; free some space or choose another disk</translation>
    </message>
    <message>
        <source>há arquivos demais abertos; feche outros programas e tente de novo</source>
        <translation>too many files are open; close other programs and try again</translation>
    </message>
    <message>
        <source>o arquivo não pôde ser lido; verifique o disco e tente de novo</source>
        <translation>the file could not be read; check the disk and try again</translation>
    </message>
    <message>
        <source>o arquivo não pôde ser gravado; verifique o disco e tente de novo</source>
        <translation>the file could not be written; check the disk and try again</translation>
    </message>
    <message>
        <source>O banco de dados %1 está em uso por outro programa. Feche esse programa e tente de novo.</source>
        <translation>The database %1 is in use by another program. Close that program and try again.</translation>
    </message>
    <message>
        <source>O banco de dados %1 não pode ser alterado: o arquivo ou a pasta dele é só para leitura. Libere a gravação e tente de novo.</source>
        <translation>The database %1 cannot be changed: its file or folder is read-only. Allow writing and try again.</translation>
    </message>
    <message>
        <source>O banco de dados %1 está danificado. Feche o programa e mova esse arquivo para outra pasta; ao abrir de novo, um banco novo será criado.</source>
        <translation>The database %1 is damaged. Close the program and move that file to another folder; when it opens again, a new database will be created.</translation>
    </message>
    <message>
        <source>O arquivo %1 não é um banco de dados do Kubrio. Feche o programa e mova esse arquivo para outra pasta; ao abrir de novo, um banco novo será criado.</source>
        <translation>The file %1 is not a Kubrio database. Close the program and move that file to another folder; when it opens again, a new database will be created.</translation>
    </message>
    <message>
        <source>Não foi possível abrir o banco de dados %1. Verifique se a pasta existe e se você pode gravar nela, e tente de novo.</source>
        <translation>Could not open the database %1. Check that the folder exists and that you can write to it, and try again.</translation>
    </message>
    <message>
        <source>Sem permissão para usar o banco de dados %1. Verifique as permissões do arquivo e tente de novo.</source>
        <translation>No permission to use the database %1. Check the file&apos;s permissions and try again.</translation>
    </message>
    <message>
        <source>Não há espaço no disco para gravar o banco de dados %1. Libere espaço e tente de novo.</source>
        <translation>There is no space on the disk to write the database %1. Free some space and try again.</translation>
    </message>
    <message>
        <source>Erro de leitura ou gravação no banco de dados %1. Verifique o disco e tente de novo.</source>
        <translation>Read or write error in the database %1. Check the disk and try again.</translation>
    </message>
    <message>
        <source>Erro no banco de dados %1.</source>
        <translation>Error in the database %1.</translation>
    </message>
    <message>
        <source>Sem permissão para usar %1. Verifique as permissões e tente de novo.</source>
        <translation>No permission to use %1. Check the permissions and try again.</translation>
    </message>
    <message>
        <source>%1 está num disco só para leitura. Use uma pasta gravável e tente de novo.</source>
        <translation>%1 is on a read-only disk. Use a writable folder and try again.</translation>
    </message>
    <message>
        <source>Não há espaço no disco para %1. Libere espaço e tente de novo.</source>
        <translation>There is no space on the disk for %1. Free some space and try again.</translation>
    </message>
    <message>
        <source>%1 não existe. Verifique a pasta e tente de novo.</source>
        <translation>%1 does not exist. Check the folder and try again.</translation>
    </message>
    <message>
        <source>Erro ao usar %1.</source>
        <translation>Error using %1.</translation>
    </message>
</context>
<context>
    <name>kitsim</name>
    <message>
        <source>Uso: kitsim [--bind ENDEREÇO:PORTA] [--json] [--floor ARQUIVO] [--window [--mute]]

Simulador do kit Kubrio: recebe os quadros UDP que o programa envia ao kit e mostra
uma linha por datagrama, com a hora de chegada, o intervalo desde o anterior da mesma
origem, a origem, o veredito (OK, tamanho errado, CRC errado, comando desconhecido)
e os campos decodificados.

  --bind ENDEREÇO:PORTA  onde escutar (padrão 127.0.0.1:1025)
  --json                 uma linha JSON por datagrama, com o estado simulado do kit
                         depois dele em &quot;kit&quot; (posição do carro, modo, LED, buzzer...)
  --floor ARQUIVO        o chão simulado, de um arquivo JSON (tamanho, fitas, partida,
                         luz); sem ele, a pista com a linha preta
  --window               abre a janela do simulador: o carro num chão com uma linha
                         preta e uma luz, o braço e a garra, o LED, o buzzer e os quadros
  --mute                 com --window, começa sem som
  --help                 mostra esta ajuda
  --version              mostra a versão

No mesmo computador o programa também usa a porta local 1025: escolha outra,
por exemplo --bind 127.0.0.1:41025, e envie o programa para lá (kubrio --kit 127.0.0.1:41025).
Termina com Ctrl+C.
</source>
        <translation>Usage: kitsim [--bind ADDRESS:PORT] [--json] [--floor FILE] [--window [--mute]]

Kubrio kit simulator: receives the UDP frames the program sends to the kit and shows
one line per datagram, with the arrival time, the gap since the previous one from the same
source, the source, the verdict (OK, wrong length, bad CRC, unknown command)
and the decoded fields.

  --bind ADDRESS:PORT    where to listen (default 127.0.0.1:1025)
  --json                 one JSON line per datagram, with the simulated state of the kit
                         after it in &quot;kit&quot; (car position, mode, LED, buzzer...)
  --floor FILE           the simulated floor, from a JSON file (size, tapes, start,
                         light); without it, the track with the black line
  --window               opens the simulator window: the car on a floor with a black
                         line and a light, the arm and the claw, the LED, the buzzer and the frames
  --mute                 with --window, starts without sound
  --help                 shows this help
  --version              shows the version

On the same computer the program also uses local port 1025: choose another,
for example --bind 127.0.0.1:41025, and point the program there (kubrio --kit 127.0.0.1:41025).
Ends with Ctrl+C.
</translation>
    </message>
    <message>
        <source>falta o arquivo depois de --floor</source>
        <translation>missing the file after --floor</translation>
    </message>
    <message>
        <source>falta o endereço depois de --bind (ENDEREÇO:PORTA)</source>
        <translation>missing the address after --bind (ADDRESS:PORT)</translation>
    </message>
    <message>
        <source>endereço inválido: %1 (esperado ENDEREÇO:PORTA, ex. 127.0.0.1:41025)</source>
        <translation>invalid address: %1 (expected ADDRESS:PORT, e.g. 127.0.0.1:41025)</translation>
    </message>
    <message>
        <source>opção desconhecida: %1
%2Veja kitsim --help.</source>
        <translation>unknown option: %1
%2See kitsim --help.</translation>
    </message>
    <message>
        <source>não foi possível preparar os sinais</source>
        <translation>could not set up the signals</translation>
    </message>
    <message>
        <source>escutando em %1 (Ctrl+C termina)</source>
        <translation>listening on %1 (Ctrl+C ends)</translation>
    </message>
    <message>
        <source>datagrama recebido</source>
        <translation>datagram received</translation>
    </message>
    <message>
        <source>datagramas recebidos</source>
        <translation>datagrams received</translation>
    </message>
    <message>
        <source>terminado, %1 %2</source>
        <translation>finished, %1 %2</translation>
    </message>
</context>
<context>
    <name>kubrio::car::ArmPanel</name>
    <message>
        <source>Controle do Braço</source>
        <translation>Arm Control</translation>
    </message>
    <message>
        <source>Controle da Garra</source>
        <translation>Claw Control</translation>
    </message>
</context>
<context>
    <name>kubrio::car::CarActivityPage</name>
    <message>
        <source>Desativado</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Movimento</source>
        <translation>Movement</translation>
    </message>
    <message>
        <source>Garra</source>
        <translation>Claw</translation>
    </message>
    <message>
        <source>Modo manual</source>
        <translation>Manual mode</translation>
    </message>
    <message>
        <source>Sentido horário</source>
        <translation>Clockwise</translation>
    </message>
    <message>
        <source>Ativado</source>
        <translation>On</translation>
    </message>
    <message>
        <source>Modo inteligente</source>
        <translation>Intelligent mode</translation>
    </message>
    <message>
        <source>Sentido anti-horário</source>
        <translation>Anticlockwise</translation>
    </message>
    <message>
        <source>Teclado</source>
        <translation>Keyboard</translation>
    </message>
    <message>
        <source>Gravar percurso</source>
        <translation>Record route</translation>
    </message>
    <message>
        <source>Grava o que você dirige como passos de um laboratório</source>
        <translation>Records what you drive as the steps of a lab</translation>
    </message>
    <message>
        <source>Parar gravação</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>Nada foi gravado: dirija o carro durante a gravação.</source>
        <translation>Nothing was recorded: drive the car while recording.</translation>
    </message>
</context>
<context>
    <name>kubrio::car::MotorPanel</name>
    <message>
        <source>Velocidade do Motor</source>
        <translation>Motor Speed</translation>
    </message>
</context>
<context>
    <name>kubrio::car::PadPanel</name>
    <message>
        <source>Tecla %1</source>
        <translation>Key %1</translation>
    </message>
    <message>
        <source>Curva</source>
        <translation>Curve</translation>
    </message>
    <message>
        <source>Velocidade</source>
        <translation>Speed</translation>
    </message>
</context>
<context>
    <name>kubrio::firmware::ConsoleSession</name>
    <message>
        <source>O log %1 chegou a %2 KB; o console segue no log %3.</source>
        <translation>The log %1 reached %2 KB; the console goes on in the log %3.</translation>
    </message>
    <message>
        <source>. O console segue sem log.</source>
        <translation>. The console goes on without a log.</translation>
    </message>
    <message>
        <source>UART Desconectada</source>
        <translation>UART Disconnected</translation>
    </message>
    <message>
        <source>Não foi possível conectar na </source>
        <translation>Could not connect to </translation>
    </message>
    <message>
        <source>Conectado na </source>
        <translation>Connected to </translation>
    </message>
    <message>
        <source>Cabo desconectado: a porta %1 sumiu. Ela será reconectada quando voltar.</source>
        <translation>Cable disconnected: port %1 is gone. It will be reconnected when it comes back.</translation>
    </message>
    <message>
        <source>Cabo desconectado durante a gravação: a porta %1 sumiu.</source>
        <translation>Cable disconnected while flashing: port %1 is gone.</translation>
    </message>
    <message>
        <source>Cabo conectado de novo: reconectado na </source>
        <translation>Cable connected again: reconnected to </translation>
    </message>
    <message>
        <source>A porta %1 voltou, mas ainda não abriu: </source>
        <translation>Port %1 came back, but has not opened yet: </translation>
    </message>
    <message>
        <source>raw: </source>
        <translation>raw: </translation>
    </message>
    <message>
        <source>Conecte a porta antes de enviar.</source>
        <translation>Connect the port before sending.</translation>
    </message>
    <message>
        <source>Não foi possível enviar para %1: confira o cabo e conecte de novo.</source>
        <translation>Could not send to %1: check the cable and connect again.</translation>
    </message>
    <message>
        <source>enviado: </source>
        <translation>sent: </translation>
    </message>
    <message>
        <source>Porta %1 liberada para o esptool</source>
        <translation>Port %1 released for esptool</translation>
    </message>
</context>
<context>
    <name>kubrio::firmware::ConsoleView</name>
    <message>
        <source>Hora</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Mostrar a hora de cada linha</source>
        <translation>Show the time of each line</translation>
    </message>
    <message>
        <source>Pausar</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Pausar a rolagem</source>
        <translation>Pause scrolling</translation>
    </message>
    <message>
        <source>Limpar</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Limpar o console</source>
        <translation>Clear the console</translation>
    </message>
    <message>
        <source>Copiar</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Copiar o console</source>
        <translation>Copy the console</translation>
    </message>
    <message>
        <source>Salvar log</source>
        <translation>Save log</translation>
    </message>
    <message>
        <source>Console</source>
        <translation>Console</translation>
    </message>
    <message>
        <source>Texto para enviar ao módulo</source>
        <translation>Text to send to the module</translation>
    </message>
    <message>
        <source>Texto para enviar</source>
        <translation>Text to send</translation>
    </message>
    <message>
        <source>Fim de linha</source>
        <translation>Line ending</translation>
    </message>
    <message>
        <source>Nenhum</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Enviar</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Não foi possível salvar o log em %1: escolha outra pasta ou outro nome (%2)</source>
        <translation>Could not save the log to %1: choose another folder or another name (%2)</translation>
    </message>
    <message>
        <source>Todos (*)</source>
        <translation>All (*)</translation>
    </message>
    <message>
        <source>Log salvo em </source>
        <translation>Log saved to </translation>
    </message>
</context>
<context>
    <name>kubrio::firmware::Diagnostic</name>
    <message>
        <source>Não foi possível gravar o diagnóstico em %1: %2</source>
        <translation>Could not write the diagnostics to %1: %2</translation>
    </message>
</context>
<context>
    <name>kubrio::firmware::EsptoolProbe</name>
    <message>
        <source>o esptool não respondeu</source>
        <translation>esptool did not answer</translation>
    </message>
    <message>
        <source>o esptool não disse sua versão</source>
        <translation>esptool did not tell its version</translation>
    </message>
    <message>
        <source>o esptool respondeu: </source>
        <translation>esptool answered: </translation>
    </message>
</context>
<context>
    <name>kubrio::firmware::FirmwareWindow</name>
    <message>
        <source>Seleciona a Com</source>
        <translation>Select the port</translation>
    </message>
    <message>
        <source>sem permissão</source>
        <translation>no permission</translation>
    </message>
    <message>
        <source>em uso por outro programa</source>
        <translation>in use by another program</translation>
    </message>
    <message>
        <source>Atualizador de firmware</source>
        <translation>Firmware updater</translation>
    </message>
    <message>
        <source>Situação do catálogo</source>
        <translation>Catalogue status</translation>
    </message>
    <message>
        <source>Catálogo ainda não consultado.</source>
        <translation>Catalogue not checked yet.</translation>
    </message>
    <message>
        <source>Configurar</source>
        <translation>Set up</translation>
    </message>
    <message>
        <source>Buscar atualizações</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>Porta serial</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>Gravar firmware</source>
        <translation>Flash firmware</translation>
    </message>
    <message>
        <source>Limpar flash</source>
        <translation>Erase flash</translation>
    </message>
    <message>
        <source>Configurações</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Porta escolhida</source>
        <translation>Chosen port</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Configurações salvas: clique em Buscar atualizações.</source>
        <translation>Settings saved: click Check for updates.</translation>
    </message>
    <message>
        <source>Desconectar UART</source>
        <translation>Disconnect UART</translation>
    </message>
    <message>
        <source>Conectar UART</source>
        <translation>Connect UART</translation>
    </message>
    <message>
        <source>Selecione a COM que está conectada no módulo Kubrio</source>
        <translation>Select the port connected to the Kubrio module</translation>
    </message>
    <message>
        <source>Aguarde: o esptool ainda está em execução.</source>
        <translation>Please wait: esptool is still running.</translation>
    </message>
    <message>
        <source>Limpando a flash. Aguarde ...</source>
        <translation>Erasing the flash. Please wait ...</translation>
    </message>
    <message>
        <source>Clique em buscar atualizações para baixar o firmware mais recente</source>
        <translation>Click Check for updates to download the latest firmware</translation>
    </message>
    <message>
        <source>Erro ao carregar arquivo de firmware</source>
        <translation>Error loading the firmware file</translation>
    </message>
    <message>
        <source>Firmware: </source>
        <translation>Firmware: </translation>
    </message>
    <message>
        <source>Data: </source>
        <translation>Date: </translation>
    </message>
    <message>
        <source>Gravando firmware. Aguarde ...</source>
        <translation>Flashing firmware. Please wait ...</translation>
    </message>
    <message>
        <source>Verificando o esptool...</source>
        <translation>Checking esptool...</translation>
    </message>
</context>
<context>
    <name>kubrio::firmware::FlashPanel</name>
    <message>
        <source>Progresso da gravação</source>
        <translation>Flashing progress</translation>
    </message>
    <message>
        <source>Tempo decorrido</source>
        <translation>Elapsed time</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>kubrio::firmware::FlashSession</name>
    <message>
        <source>Cancelado.</source>
        <translation>Cancelled.</translation>
    </message>
    <message>
        <source>Concluído com sucesso.</source>
        <translation>Completed successfully.</translation>
    </message>
    <message>
        <source>Gravação concluída</source>
        <translation>Flashing completed</translation>
    </message>
    <message>
        <source>Não foi possível saber a versão do esptool: </source>
        <translation>Could not find out the esptool version: </translation>
    </message>
    <message>
        <source>esptool %1: iniciando...</source>
        <translation>esptool %1: starting...</translation>
    </message>
    <message>
        <source>Progresso do esptool num formato desconhecido; ele segue aqui no console.</source>
        <translation>esptool progress in an unknown format; it goes on here in the console.</translation>
    </message>
    <message>
        <source>Cancelado antes de o esptool começar: nada foi gravado.</source>
        <translation>Cancelled before esptool started: nothing was written.</translation>
    </message>
    <message>
        <source>Cancelando...</source>
        <translation>Cancelling...</translation>
    </message>
</context>
<context>
    <name>kubrio::firmware::SettingsDialog</name>
    <message>
        <source>Salvar diagnóstico</source>
        <translation>Save diagnostics</translation>
    </message>
    <message>
        <source>Idioma</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Vale na próxima vez que o programa abrir.</source>
        <translation>Takes effect the next time the program starts.</translation>
    </message>
    <message>
        <source>Diagnóstico salvo em %1.</source>
        <translation>Diagnostics saved to %1.</translation>
    </message>
    <message>
        <source>Configurações</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Catálogo de firmwares</source>
        <translation>Firmware catalogue</translation>
    </message>
    <message>
        <source>Servidor</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>https://servidor.com.br</source>
        <translation>https://server.com</translation>
    </message>
    <message>
        <source>Chave da API</source>
        <translation>API key</translation>
    </message>
    <message>
        <source>Chave do aplicativo</source>
        <translation>Application key</translation>
    </message>
    <message>
        <source>Mostrar chaves</source>
        <translation>Show keys</translation>
    </message>
    <message>
        <source>Caminho</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>automático (pasta ESP8266 ou PATH)</source>
        <translation>automatic (ESP8266 folder or PATH)</translation>
    </message>
    <message>
        <source>Versão</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Kit (para simulação)</source>
        <translation>Kit (for simulation)</translation>
    </message>
    <message>
        <source>Endereço do kit</source>
        <translation>Kit address</translation>
    </message>
    <message>
        <source>Porta local</source>
        <translation>Local port</translation>
    </message>
    <message>
        <source>Vazio usa o kit de verdade. Vale na próxima vez que o programa abrir.</source>
        <translation>Empty uses the real kit. Takes effect the next time the program starts.</translation>
    </message>
    <message>
        <source>Pastas e logs</source>
        <translation>Folders and logs</translation>
    </message>
    <message>
        <source>Pasta de dados</source>
        <translation>Data folder</translation>
    </message>
    <message>
        <source>pasta atual ao abrir o programa</source>
        <translation>current folder when the program starts</translation>
    </message>
    <message>
        <source>Em uso agora: %1. Uma nova pasta vale na próxima vez que o programa abrir.</source>
        <translation>In use now: %1. A new folder takes effect the next time the program starts.</translation>
    </message>
    <message>
        <source>Tamanho máximo dos logs</source>
        <translation>Maximum size of the logs</translation>
    </message>
    <message>
        <source> MB</source>
        <translation> MB</translation>
    </message>
    <message>
        <source>Logs até</source>
        <translation>Logs up to</translation>
    </message>
    <message>
        <source>Salvar</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>desconhecida: </source>
        <translation>unknown: </translation>
    </message>
    <message>
        <source>Procurar</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>Procurar: </source>
        <translation>Browse: </translation>
    </message>
    <message>
        <source>Corrija os campos marcados para salvar.</source>
        <translation>Correct the marked fields to save.</translation>
    </message>
    <message>
        <source>verificando...</source>
        <translation>checking...</translation>
    </message>
    <message>
        <source>esptool não encontrado</source>
        <translation>esptool not found</translation>
    </message>
</context>
<context>
    <name>kubrio::kitsim::KitSim</name>
    <message>
        <source>HORA</source>
        <translation>TIME</translation>
    </message>
    <message>
        <source>INTERVALO</source>
        <translation>GAP</translation>
    </message>
    <message>
        <source>ORIGEM</source>
        <translation>SOURCE</translation>
    </message>
    <message>
        <source>VEREDITO</source>
        <translation>VERDICT</translation>
    </message>
    <message>
        <source>QUADRO</source>
        <translation>FRAME</translation>
    </message>
    <message>
        <source>CAMPOS</source>
        <translation>FIELDS</translation>
    </message>
    <message>
        <source>não foi possível escutar em %1: %2</source>
        <translation>could not listen on %1: %2</translation>
    </message>
    <message>
        <source>a porta já está em uso por outro programa</source>
        <translation>the port is already in use by another program</translation>
    </message>
    <message>
        <source>o endereço não pertence a este computador</source>
        <translation>the address does not belong to this computer</translation>
    </message>
    <message>
        <source>sem permissão para usar esta porta</source>
        <translation>no permission to use this port</translation>
    </message>
</context>
<context>
    <name>kubrio::kitsim::KitSimWindow</name>
    <message>
        <source>Simulador do kit</source>
        <translation>Kit simulator</translation>
    </message>
    <message>
        <source>Voltar ao início</source>
        <translation>Back to the start</translation>
    </message>
    <message>
        <source>Limpar rastro</source>
        <translation>Clear trail</translation>
    </message>
    <message>
        <source>Pausar</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Sem som</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>escutando em %1</source>
        <translation>listening on %1</translation>
    </message>
    <message>
        <source>Quadros recebidos pelo simulador</source>
        <translation>Frames received by the simulator</translation>
    </message>
    <message>
        <source>[%1 quadros não listados: chegaram depressa demais]</source>
        <translation>[%1 frames not listed: they arrived too fast]</translation>
    </message>
    <message>
        <source>Continuar</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>som desligado</source>
        <translation>sound off</translation>
    </message>
    <message>
        <source>sem saída de áudio: só a nota aparece</source>
        <translation>no audio output: only the note is shown</translation>
    </message>
</context>
<context>
    <name>kubrio::kitsim::KitView</name>
    <message>
        <source>garra e braço</source>
        <translation>claw and arm</translation>
    </message>
    <message>
        <source>carro desligado</source>
        <translation>car off</translation>
    </message>
    <message>
        <source>direção manual</source>
        <translation>manual driving</translation>
    </message>
    <message>
        <source>segue a linha (simulado)</source>
        <translation>follows the line (simulated)</translation>
    </message>
    <message>
        <source>evita a linha (simulado)</source>
        <translation>avoids the line (simulated)</translation>
    </message>
    <message>
        <source>segue a luz, 1 sensor (simulado)</source>
        <translation>follows the light, 1 sensor (simulated)</translation>
    </message>
    <message>
        <source>foge da luz, 1 sensor (simulado)</source>
        <translation>flees the light, 1 sensor (simulated)</translation>
    </message>
    <message>
        <source>segue a luz, 2 sensores (simulado)</source>
        <translation>follows the light, 2 sensors (simulated)</translation>
    </message>
    <message>
        <source>foge da luz, 2 sensores (simulado)</source>
        <translation>flees the light, 2 sensors (simulated)</translation>
    </message>
    <message>
        <source>modo inteligente (não simulado)</source>
        <translation>intelligent mode (not simulated)</translation>
    </message>
    <message>
        <source>nenhum modo recebido</source>
        <translation>no mode received</translation>
    </message>
    <message>
        <source>desconhecido</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>Chão simulado com o carro</source>
        <translation>Simulated floor with the car</translation>
    </message>
    <message>
        <source>Arraste a luz com o mouse ou mova-a com as setas do teclado.</source>
        <translation>Drag the light with the mouse or move it with the arrow keys.</translation>
    </message>
    <message>
        <source>PAUSADO</source>
        <translation>PAUSED</translation>
    </message>
    <message>
        <source>SIMULAÇÃO</source>
        <translation>SIMULATION</translation>
    </message>
    <message>
        <source>comportamento aproximado,</source>
        <translation>approximate behaviour,</translation>
    </message>
    <message>
        <source>não é o firmware do kit</source>
        <translation>not the kit&apos;s firmware</translation>
    </message>
    <message>
        <source>Atividade</source>
        <translation>Activity</translation>
    </message>
    <message>
        <source>Modo do carro</source>
        <translation>Car mode</translation>
    </message>
    <message>
        <source>o carro fica parado aqui</source>
        <translation>the car stays still here</translation>
    </message>
    <message>
        <source>Motor</source>
        <translation>Motor</translation>
    </message>
    <message>
        <source>parado</source>
        <translation>stopped</translation>
    </message>
    <message>
        <source>sentido horário · %1</source>
        <translation>clockwise · %1</translation>
    </message>
    <message>
        <source>sentido anti-horário · %1</source>
        <translation>anticlockwise · %1</translation>
    </message>
    <message>
        <source>Comando de direção</source>
        <translation>Drive command</translation>
    </message>
    <message>
        <source>velocidade %1 · curva %2</source>
        <translation>speed %1 · curve %2</translation>
    </message>
    <message>
        <source>rodas: %1 e %2 m/s</source>
        <translation>wheels: %1 and %2 m/s</translation>
    </message>
    <message>
        <source>preto</source>
        <translation>black</translation>
    </message>
    <message>
        <source>branco</source>
        <translation>white</translation>
    </message>
    <message>
        <source>IR esq. %1 · dir. %2</source>
        <translation>IR left %1 · right %2</translation>
    </message>
    <message>
        <source>luz esq. %1 · dir. %2</source>
        <translation>light left %1 · right %2</translation>
    </message>
    <message>
        <source>luz à frente %1</source>
        <translation>light ahead %1</translation>
    </message>
    <message>
        <source>Braço e garra</source>
        <translation>Arm and claw</translation>
    </message>
    <message>
        <source>braço %1 · garra %2</source>
        <translation>arm %1 · claw %2</translation>
    </message>
    <message>
        <source>LED</source>
        <translation>LED</translation>
    </message>
    <message>
        <source>apagado</source>
        <translation>off</translation>
    </message>
    <message>
        <source> · aceso</source>
        <translation> · on</translation>
    </message>
    <message>
        <source>Buzzer</source>
        <translation>Buzzer</translation>
    </message>
    <message>
        <source>em silêncio</source>
        <translation>silent</translation>
    </message>
    <message>
        <source>Lab</source>
        <translation>Lab</translation>
    </message>
    <message>
        <source>evento %1 de %2</source>
        <translation>event %1 of %2</translation>
    </message>
    <message>
        <source>1 evento carregado</source>
        <translation>1 event loaded</translation>
    </message>
    <message>
        <source>%1 eventos carregados</source>
        <translation>%1 events loaded</translation>
    </message>
</context>
<context>
    <name>kubrio::labs::EventEditor</name>
    <message>
        <source>Laboratório de Beep&apos;s</source>
        <translation>Beep lab</translation>
    </message>
    <message>
        <source>Tempo</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>10 seg</source>
        <translation>10 s</translation>
    </message>
    <message>
        <source>Som</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>Laboratório de LEDS</source>
        <translation>LED lab</translation>
    </message>
    <message>
        <source>LED</source>
        <translation>LED</translation>
    </message>
    <message>
        <source>Pisca</source>
        <translation>Blink</translation>
    </message>
    <message>
        <source>Movimento</source>
        <translation>Movement</translation>
    </message>
    <message>
        <source>1 seg</source>
        <translation>1 s</translation>
    </message>
    <message>
        <source>Curva</source>
        <translation>Curve</translation>
    </message>
    <message>
        <source>Velocidade</source>
        <translation>Speed</translation>
    </message>
</context>
<context>
    <name>kubrio::labs::EventListModel</name>
    <message>
        <source>tocando</source>
        <translation>playing</translation>
    </message>
    <message>
        <source>%1, tocando</source>
        <translation>%1, playing</translation>
    </message>
</context>
<context>
    <name>kubrio::labs::EventRowDelegate</name>
    <message>
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Excluir</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Evento %1: %2</source>
        <translation>Event %1: %2</translation>
    </message>
</context>
<context>
    <name>kubrio::labs::LabEventsPage</name>
    <message>
        <source>Enviando eventos</source>
        <translation>Sending events</translation>
    </message>
    <message>
        <source>PLAY</source>
        <translation>PLAY</translation>
    </message>
    <message>
        <source>LOOP OFF</source>
        <translation>LOOP OFF</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Eventos</source>
        <translation>Events</translation>
    </message>
    <message>
        <source>Evento excluído</source>
        <translation>Event deleted</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>STOP</translation>
    </message>
    <message>
        <source>LOOP ON</source>
        <translation>LOOP ON</translation>
    </message>
</context>
<context>
    <name>kubrio::labs::LabFilesPage</name>
    <message>
        <source>Beep</source>
        <translation>Beep</translation>
    </message>
    <message>
        <source>LED</source>
        <translation>LED</translation>
    </message>
    <message>
        <source>Carro programado</source>
        <translation>Programmed car</translation>
    </message>
    <message>
        <source>ARQUIVOS</source>
        <translation>FILES</translation>
    </message>
    <message>
        <source>Nome do arquivo</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>Salvar</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Arquivos</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>Excluir</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Exportar</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Importar</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Arquivo excluído</source>
        <translation>File deleted</translation>
    </message>
    <message>
        <source>Escolha na lista o arquivo a exportar.</source>
        <translation>Choose the file to export from the list.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; exportado.</source>
        <translation>&quot;%1&quot; exported.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; não foi exportado: %2.</source>
        <translation>&quot;%1&quot; was not exported: %2.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; não foi exportado: %2</source>
        <translation>&quot;%1&quot; was not exported: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; (em %2)</source>
        <translation>&quot;%1&quot; (in %2)</translation>
    </message>
    <message>
        <source>Importado: </source>
        <translation>Imported: </translation>
    </message>
    <message>
        <source>%1 importados: </source>
        <translation>%1 imported: </translation>
    </message>
    <message>
        <source>Recusados: %1
</source>
        <translation>Refused: %1
</translation>
    </message>
</context>
<context>
    <name>kubrio::labs::LibraryBackupBar</name>
    <message>
        <source>Banco de dados do Kubrio (*.s3db)</source>
        <translation>Kubrio database (*.s3db)</translation>
    </message>
    <message>
        <source>Fazer cópia de segurança</source>
        <translation>Make a backup</translation>
    </message>
    <message>
        <source>Restaurar cópia</source>
        <translation>Restore a backup</translation>
    </message>
    <message>
        <source>Banco de dados indisponível.</source>
        <translation>Database unavailable.</translation>
    </message>
    <message>
        <source>Cópia de segurança gravada.</source>
        <translation>Backup written.</translation>
    </message>
    <message>
        <source>Cópia restaurada. A biblioteca anterior ficou em %1.</source>
        <translation>Backup restored. The previous library was kept in %1.</translation>
    </message>
</context>
<context>
    <name>kubrio::labs::PathPanel</name>
    <message>
        <source>trajeto aproximado</source>
        <translation>approximate path</translation>
    </message>
    <message>
        <source>Chão</source>
        <translation>Floor</translation>
    </message>
    <message>
        <source>Abrir arquivo…</source>
        <translation>Open file…</translation>
    </message>
    <message>
        <source>Passos com valores fora da faixa, mostrados como o carro os recebe: %1.</source>
        <translation>Steps with values out of range, shown as the car receives them: %1.</translation>
    </message>
    <message>
        <source>Abrir chão</source>
        <translation>Open floor</translation>
    </message>
    <message>
        <source>Chão (*.json)</source>
        <translation>Floor (*.json)</translation>
    </message>
</context>
<context>
    <name>kubrio::labs::PathPreview</name>
    <message>
        <source>trajeto aproximado</source>
        <translation>approximate path</translation>
    </message>
</context>
<context>
    <name>kubrio::labs::PlayProgress</name>
    <message>
        <source>Enviando eventos: %1 de %2</source>
        <translation>Sending events: %1 of %2</translation>
    </message>
    <message>
        <source>Tocando em loop</source>
        <translation>Playing in a loop</translation>
    </message>
    <message>
        <source>Restam: </source>
        <translation>Left: </translation>
    </message>
    <message>
        <source>Duração: </source>
        <translation>Duration: </translation>
    </message>
</context>
<context>
    <name>kubrio::labs::UndoBanner</name>
    <message numerus="yes">
        <source>%1 (mais %n para desfazer) —</source>
        <translation>
            <numerusform>%1 (%n more to undo) —</numerusform>
            <numerusform>%1 (%n more to undo) —</numerusform>
        </translation>
    </message>
    <message>
        <source>Desfazer</source>
        <translation>Undo</translation>
    </message>
</context>
<context>
    <name>kubrio::link::KitEndpoint</name>
    <message>
        <source>use ENDEREÇO:PORTA, por exemplo 127.0.0.1:1025</source>
        <translation>use ADDRESS:PORT, for example 127.0.0.1:1025</translation>
    </message>
    <message>
        <source>falta o endereço (%1)</source>
        <translation>the address is missing (%1)</translation>
    </message>
    <message>
        <source>o endereço precisa ser IPv4, como 127.0.0.1, ou localhost</source>
        <translation>the address must be IPv4, such as 127.0.0.1, or localhost</translation>
    </message>
    <message>
        <source>falta a porta (%1)</source>
        <translation>the port is missing (%1)</translation>
    </message>
    <message>
        <source>0 a 65535</source>
        <translation>0 to 65535</translation>
    </message>
    <message>
        <source>1 a 65535</source>
        <translation>1 to 65535</translation>
    </message>
    <message>
        <source>falta o número da porta</source>
        <translation>the port number is missing</translation>
    </message>
    <message>
        <source>a porta precisa ser um número inteiro de %1</source>
        <translation>the port must be a whole number from %1</translation>
    </message>
    <message>
        <source>a porta %1 está fora do intervalo de %2</source>
        <translation>port %1 is outside the range %2</translation>
    </message>
    <message>
        <source>A porta UDP %1 já está em uso por outro programa (talvez outra cópia do Kubrio).</source>
        <translation>UDP port %1 is already in use by another program (perhaps another copy of Kubrio).</translation>
    </message>
    <message>
        <source>O sistema não deixa este programa usar a porta UDP %1.</source>
        <translation>The system does not let this program use UDP port %1.</translation>
    </message>
    <message>
        <source>Não foi possível abrir a porta UDP %1.</source>
        <translation>Could not open UDP port %1.</translation>
    </message>
    <message>
        <source> Os comandos serão enviados pela porta %1.</source>
        <translation> Commands will be sent from port %1.</translation>
    </message>
    <message>
        <source> Nenhuma outra porta pôde ser aberta: os comandos não chegarão ao kit.</source>
        <translation> No other port could be opened: the commands will not reach the kit.</translation>
    </message>
    <message>
        <source> Feche o outro programa e abra o Kubrio de novo, ou escolha outra porta local nas Configurações.</source>
        <translation> Close the other program and open Kubrio again, or choose another local port in Settings.</translation>
    </message>
    <message>
        <source> Escolha outra porta local nas Configurações (acima de 1024).</source>
        <translation> Choose another local port in Settings (above 1024).</translation>
    </message>
</context>
<context>
    <name>kubrio::link::NetworkManagerBackend</name>
    <message>
        <source>Não foi possível observar o Wi-Fi: o D-Bus do sistema não está disponível.</source>
        <translation>Cannot watch the Wi-Fi: the system D-Bus is not available.</translation>
    </message>
    <message>
        <source>Não foi possível observar o Wi-Fi: o NetworkManager não está disponível.</source>
        <translation>Cannot watch the Wi-Fi: NetworkManager is not available.</translation>
    </message>
</context>
<context>
    <name>kubrio::shell::KitSimulator</name>
    <message>
        <source>Já há um simulador em %1; os quadros aparecem na janela dele.</source>
        <translation>A simulator is already running at %1; the frames appear in its window.</translation>
    </message>
    <message>
        <source>Simulador não encontrado: %1. Instale o pacote kubrio-sim.</source>
        <translation>Simulator not found: %1. Install the kubrio-sim package.</translation>
    </message>
    <message>
        <source>Não foi possível iniciar o simulador %1. Confira se ele foi instalado junto com o Kubrio e se pode ser executado. (%2)</source>
        <translation>Could not start the simulator %1. Check that it was installed with Kubrio and that it can be run. (%2)</translation>
    </message>
</context>
<context>
    <name>kubrio::shell::Main</name>
    <message>
        <source>kubrio: o Kubrio já está aberto com a pasta de dados %1 e não respondeu.
</source>
        <translation>kubrio: Kubrio is already open with the data folder %1 and did not answer.
</translation>
    </message>
    <message>
        <source>Não foi possível gravar o log em %1 (%2). O programa continua sem ele.</source>
        <translation>Could not write the log to %1 (%2). The program goes on without it.</translation>
    </message>
    <message>
        <source>kubrio: o log %1 não pode mais ser gravado: %2
</source>
        <translation>kubrio: the log %1 can no longer be written: %2
</translation>
    </message>
</context>
<context>
    <name>kubrio::shell::MainWindow</name>
    <message>
        <source>EXPLORADOR</source>
        <translation>EXPLORER</translation>
    </message>
    <message>
        <source>INTELIGENTE</source>
        <translation>INTELLIGENT</translation>
    </message>
    <message>
        <source>SUMO</source>
        <translation>SUMO</translation>
    </message>
    <message>
        <source>SEGUIDOR DE LINHA</source>
        <translation>LINE FOLLOWER</translation>
    </message>
    <message>
        <source>SEGUIDOR DE LUZ</source>
        <translation>LIGHT FOLLOWER</translation>
    </message>
    <message>
        <source>LAB MOTOR</source>
        <translation>MOTOR LAB</translation>
    </message>
    <message>
        <source>LAB BUZZER</source>
        <translation>BUZZER LAB</translation>
    </message>
    <message>
        <source>LAB LED</source>
        <translation>LED LAB</translation>
    </message>
    <message>
        <source>LAB PROG CAR</source>
        <translation>PROG CAR LAB</translation>
    </message>
    <message>
        <source>Voltar</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Atualizar firmware</source>
        <translation>Update firmware</translation>
    </message>
    <message>
        <source>Configurações</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Atividades</source>
        <translation>Activities</translation>
    </message>
    <message>
        <source>Mensagem</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Versão: </source>
        <translation>Version: </translation>
    </message>
    <message>
        <source>Banco de dados indisponível.</source>
        <translation>Database unavailable.</translation>
    </message>
</context>
<context>
    <name>kubrio::widgets::BusyOverlay</name>
    <message>
        <source>Aguarde</source>
        <translation>Please wait</translation>
    </message>
</context>
<context>
    <name>kubrio::widgets::LinkIndicator</name>
    <message>
        <source>Conectado</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Desconectado</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>Conecte-se em seu Kubrio primeiro!</source>
        <translation>Connect to your Kubrio first!</translation>
    </message>
    <message>
        <source>Conexão perdida: o kit não recebe mais comandos.</source>
        <translation>Connection lost: the kit no longer receives commands.</translation>
    </message>
</context>
</TS>
