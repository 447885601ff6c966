<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it" sourcelanguage="en">
<context>
    <name>MainWindow</name>
    <message>
        <source>Export as</source>
        <translation>Esporta come</translation>
    </message>
    <message>
        <source>Could not export as a LUT</source>
        <translation>Impossibile esportare come LUT</translation>
    </message>
    <message>
        <source>Could not export &quot;%1&quot; as a LUT of type %2. You may not have permission to write to that directory.</source>
        <translation>Impossibile esportare &quot;%1&quot; come LUT di tipo %2. Potresti non avere i permessi di scrittura per quella cartella.</translation>
    </message>
</context>
<context>
    <name>dialog_saving</name>
    <message>
        <source>Saving...</source>
        <translation>Salvataggio...</translation>
    </message>
    <message>
        <source>Saving... please wait...</source>
        <translation>Salvataggio... attendere prego...</translation>
    </message>
</context>
<context>
    <name>dialog_settings</name>
    <message>
        <source>Settings</source>
        <translation>Impostazioni</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Lingua</translation>
    </message>
</context>
</TS>
