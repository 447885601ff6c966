<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>MainWindow</name>
    <message>
        <source>Export as</source>
        <translation>Exportieren als</translation>
    </message>
    <message>
        <source>Could not export as a LUT</source>
        <translation>Export als LUT fehlgeschlagen</translation>
    </message>
    <message>
        <source>Could not export &quot;%1&quot; as a LUT of type %2. You may not have permission to write to that directory.</source>
        <translation>„%1“ konnte nicht als LUT vom Typ %2 exportiert werden. Möglicherweise fehlt Ihnen die Schreibberechtigung für diesen Ordner.</translation>
    </message>
</context>
<context>
    <name>dialog_saving</name>
    <message>
        <source>Saving...</source>
        <translation>Speichern...</translation>
    </message>
    <message>
        <source>Saving... please wait...</source>
        <translation>Speichern... bitte warten...</translation>
    </message>
</context>
<context>
    <name>dialog_settings</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
</context>
</TS>
