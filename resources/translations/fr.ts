<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>MainWindow</name>
    <message>
        <source>Export as</source>
        <translation>Exporter sous</translation>
    </message>
    <message>
        <source>Could not export as a LUT</source>
        <translation>Impossible d&apos;exporter en LUT</translation>
    </message>
    <message>
        <source>Could not export &quot;%1&quot; as a LUT of type %2. You may not have permission to write to that directory.</source>
        <translation>Impossible d&apos;exporter « %1 » en LUT de type %2. Vous n&apos;avez peut-être pas l&apos;autorisation d&apos;écrire dans ce dossier.</translation>
    </message>
</context>
<context>
    <name>dialog_saving</name>
    <message>
        <source>Saving...</source>
        <translation>Enregistrement...</translation>
    </message>
    <message>
        <source>Saving... please wait...</source>
        <translation>Enregistrement... veuillez patienter...</translation>
    </message>
</context>
<context>
    <name>dialog_settings</name>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Langue</translation>
    </message>
</context>
</TS>
