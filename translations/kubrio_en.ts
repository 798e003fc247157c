<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pt_BR">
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
    <name>kubrio::firmware::Diagnostic</name>
    <message>
        <source>Não foi possível gravar o diagnóstico em %1: %2</source>
        <translation>Could not write the diagnostics to %1: %2</translation>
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
</context>
<context>
    <name>kubrio::labs::LabEventsPage</name>
    <message>
        <source>Enviando eventos</source>
        <translation>Sending events</translation>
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
        <source>tocando</source>
        <translation>playing</translation>
    </message>
    <message>
        <source>%1, tocando</source>
        <translation>%1, playing</translation>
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
</context>
</TS>
