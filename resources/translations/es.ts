<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>MainWindow</name>
    <message>
        <source>Export as</source>
        <translation>Exportar como</translation>
    </message>
    <message>
        <source>Could not export as a LUT</source>
        <translation>No se pudo exportar como LUT</translation>
    </message>
    <message>
        <source>Could not export &quot;%1&quot; as a LUT of type %2. You may not have permission to write to that directory.</source>
        <translation>No se pudo exportar «%1» como LUT de tipo %2. Puede que no tenga permiso para escribir en esa carpeta.</translation>
    </message>
</context>
<context>
    <name>dialog_saving</name>
    <message>
        <source>Saving...</source>
        <translation>Guardando...</translation>
    </message>
    <message>
        <source>Saving... please wait...</source>
        <translation>Guardando... espere, por favor...</translation>
    </message>
</context>
<context>
    <name>dialog_settings</name>
    <message>
        <source>Settings</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
</context>
</TS>
