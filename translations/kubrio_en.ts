<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pt_BR">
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
    <name>kubrio::link::KitEndpoint</name>
    <message>
        <source>A porta UDP %1 está ocupada (%2). Os comandos serão enviados pela porta %3.</source>
        <translation>UDP port %1 is in use (%2). Commands will be sent from port %3.</translation>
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
