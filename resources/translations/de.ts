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
    <message>
        <source>Open Photos</source>
        <translation>Fotos öffnen</translation>
    </message>
    <message>
        <source>Image Files (*.png *.jpg *.jpeg *.bmp *.tif *.tiff)</source>
        <translation>Bilddateien (*.png *.jpg *.jpeg *.bmp *.tif *.tiff)</translation>
    </message>
    <message>
        <source>Shows the settings dialog.</source>
        <translation>Zeigt den Einstellungsdialog.</translation>
    </message>
    <message>
        <source>Load file...</source>
        <translation>Datei laden...</translation>
    </message>
    <message>
        <source>Get from Photoshop...</source>
        <translation>Aus Photoshop holen...</translation>
    </message>
    <message>
        <source>Save Image...</source>
        <translation>Bild speichern...</translation>
    </message>
    <message>
        <source>Send Image to Photoshop...</source>
        <translation>Bild an Photoshop senden...</translation>
    </message>
    <message>
        <source>Save LUT...</source>
        <translation>LUT speichern...</translation>
    </message>
    <message>
        <source>Send LUT to Photoshop...</source>
        <translation>LUT an Photoshop senden...</translation>
    </message>
    <message>
        <source>Activates crop mode which allows you to crop the image.
Hotkey: C</source>
        <translation>Aktiviert den Zuschneidemodus, in dem Sie das Bild zuschneiden können.
Tastenkürzel: C</translation>
    </message>
    <message>
        <source>Allows to align (rotate) the image with a vertical or horizontal element in the image.
Click on a starting and an end point.
Hotkey: R
Abort with Escape or a non-primary mouse button (for example right click or middle click for a default configured mouse).</source>
        <translation>Richtet das Bild an einem senkrechten oder waagerechten Element im Bild aus (dreht es).
Klicken Sie auf einen Start- und einen Endpunkt.
Tastenkürzel: R
Abbrechen mit Escape oder einer anderen als der primären Maustaste (bei üblicher Belegung zum Beispiel Rechts- oder Mittelklick).</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Tries to automatically correct an image rotation.</source>
        <translation>Versucht, eine Bilddrehung automatisch zu korrigieren.</translation>
    </message>
    <message>
        <source>Highlights all completely black (0,0,0) and white (255,255,255) pixels with a red hatching
and when at least one color channel is 0 or 255 with a red-green-blue hatching.
Hotkey: E</source>
        <translation>Hebt alle vollständig schwarzen (0,0,0) und weißen (255,255,255) Pixel mit einer roten Schraffur hervor
und, wenn mindestens ein Farbkanal 0 oder 255 ist, mit einer rot-grün-blauen Schraffur.
Tastenkürzel: E</translation>
    </message>
    <message>
        <source>Toggles between original image and resulting image.
Hotkey: Q</source>
        <translation>Wechselt zwischen Originalbild und Ergebnisbild.
Tastenkürzel: Q</translation>
    </message>
    <message>
        <source>Shows the about dialog.</source>
        <translation>Zeigt den Info-Dialog.</translation>
    </message>
    <message>
        <source>Hi-Color: %1%</source>
        <translation>Lichter-Farbe: %1%</translation>
    </message>
    <message>
        <source>Lo-Color: %1%</source>
        <translation>Schatten-Farbe: %1%</translation>
    </message>
    <message>
        <source>Vibrance: %1</source>
        <translation>Dynamik: %1</translation>
    </message>
    <message>
        <source>Black Point: %1</source>
        <translation>Schwarzpunkt: %1</translation>
    </message>
    <message>
        <source>White Point: %1</source>
        <translation>Weißpunkt: %1</translation>
    </message>
    <message>
        <source>Gamma: %1</source>
        <translation>Gamma: %1</translation>
    </message>
    <message>
        <source>x2</source>
        <translation>x2</translation>
    </message>
    <message>
        <source>by Kestrova</source>
        <translation>von Kestrova</translation>
    </message>
    <message>
        <source>Could not load image</source>
        <translation>Bild konnte nicht geladen werden</translation>
    </message>
    <message>
        <source>There is not enough memory.</source>
        <translation>Es ist nicht genügend Speicher vorhanden.</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Bild speichern</translation>
    </message>
    <message>
        <source>Could not save the image</source>
        <translation>Bild konnte nicht gespeichert werden</translation>
    </message>
    <message>
        <source>The image could not be written.</source>
        <translation>Das Bild konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Waiting for Photoshop</source>
        <translation>Warten auf Photoshop</translation>
    </message>
    <message>
        <source>

No Photoshop bridge is set up (environment variable HALVARO_PHOTOSHOP_BRIDGE).</source>
        <translation>

Es ist keine Photoshop-Brücke eingerichtet (Umgebungsvariable HALVARO_PHOTOSHOP_BRIDGE).</translation>
    </message>
    <message>
        <source>

Please also check the bridge command in HALVARO_PHOTOSHOP_BRIDGE.</source>
        <translation>

Bitte prüfen Sie auch den Brückenbefehl in HALVARO_PHOTOSHOP_BRIDGE.</translation>
    </message>
    <message>
        <source>Loading from Adobe Photoshop failed</source>
        <translation>Laden aus Adobe Photoshop fehlgeschlagen</translation>
    </message>
    <message>
        <source>Failed to load an image/layer from Adobe Photoshop.
Please make sure Adobe Photoshop is running and a document is open.%1</source>
        <translation>Es konnte kein Bild bzw. keine Ebene aus Adobe Photoshop geladen werden.
Bitte stellen Sie sicher, dass Adobe Photoshop läuft und ein Dokument geöffnet ist.%1</translation>
    </message>
    <message>
        <source>Loading image from Photoshop</source>
        <translation>Bild wird aus Photoshop geladen</translation>
    </message>
    <message>
        <source>Sending image to Adobe Photoshop failed</source>
        <translation>Senden des Bildes an Adobe Photoshop fehlgeschlagen</translation>
    </message>
    <message>
        <source>There is no image to send to Adobe Photoshop.</source>
        <translation>Es gibt kein Bild, das an Adobe Photoshop gesendet werden könnte.</translation>
    </message>
    <message>
        <source>Failed to send the image to Adobe Photoshop.
Please make sure Photoshop is running and a document is open.%1</source>
        <translation>Das Bild konnte nicht an Adobe Photoshop gesendet werden.
Bitte stellen Sie sicher, dass Photoshop läuft und ein Dokument geöffnet ist.%1</translation>
    </message>
    <message>
        <source>Sending image to Photoshop</source>
        <translation>Bild wird an Photoshop gesendet</translation>
    </message>
    <message>
        <source>No temporary file could be made for the image.</source>
        <translation>Für das Bild konnte keine temporäre Datei angelegt werden.</translation>
    </message>
    <message>
        <source>Failed to send the image to Adobe Photoshop.
The image could not be saved: %1</source>
        <translation>Das Bild konnte nicht an Adobe Photoshop gesendet werden.
Das Bild konnte nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>Sending LUT to Adobe Photoshop failed</source>
        <translation>Senden der LUT an Adobe Photoshop fehlgeschlagen</translation>
    </message>
    <message>
        <source>Failed to send the LUT to Adobe Photoshop.
Please make sure Photoshop is running and a document is open.%1</source>
        <translation>Die LUT konnte nicht an Adobe Photoshop gesendet werden.
Bitte stellen Sie sicher, dass Photoshop läuft und ein Dokument geöffnet ist.%1</translation>
    </message>
    <message>
        <source>Sending LUT to Photoshop</source>
        <translation>LUT wird an Photoshop gesendet</translation>
    </message>
    <message>
        <source>Changelog</source>
        <translation>Änderungsprotokoll</translation>
    </message>
    <message>
        <source>&lt;div style=&quot;margin:2em;&quot;&gt;&lt;h1&gt;Halvaro Changelog&lt;/h1&gt;&lt;h3&gt;1.0.0&lt;/h3&gt;&lt;ul&gt;  &lt;li&gt;First version&lt;/li&gt;&lt;/ul&gt;&lt;/div&gt;</source>
        <translation>&lt;div style=&quot;margin:2em;&quot;&gt;&lt;h1&gt;Halvaro Änderungsprotokoll&lt;/h1&gt;&lt;h3&gt;1.0.0&lt;/h3&gt;&lt;ul&gt;  &lt;li&gt;Erste Version&lt;/li&gt;&lt;/ul&gt;&lt;/div&gt;</translation>
    </message>
    <message>
        <source>%1 could not be loaded</source>
        <translation>%1 konnte nicht geladen werden</translation>
    </message>
</context>
<context>
    <name>development_pipeline</name>
    <message>
        <source>There is no image to save.</source>
        <translation>Es gibt kein Bild zum Speichern.</translation>
    </message>
    <message>
        <source>There is not enough memory to develop the image at full resolution (%1 x %2).</source>
        <translation>Es ist nicht genug Speicher vorhanden, um das Bild in voller Auflösung zu entwickeln (%1 x %2).</translation>
    </message>
    <message>
        <source>The image could not be written to %1.</source>
        <translation>Das Bild konnte nicht nach %1 geschrieben werden.</translation>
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
