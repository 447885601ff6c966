<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>QObject</name>
    <message>
        <source>Application language changed</source>
        <translation>Sprache der Anwendung geändert</translation>
    </message>
    <message>
        <source>The application language has been changed.
The application needs to be restarted to use the new language.</source>
        <translation>Die Sprache der Anwendung wurde geändert.
Die Anwendung muss neu gestartet werden, um die neue Sprache zu verwenden.</translation>
    </message>
    <message>
        <source>Continue working</source>
        <translation>Weiterarbeiten</translation>
    </message>
    <message>
        <source>Quit now</source>
        <translation>Jetzt beenden</translation>
    </message>
    <message>
        <source>Fatal error</source>
        <translation>Schwerwiegender Fehler</translation>
    </message>
    <message>
        <source>%1 encountered a fatal error and must be terminated:
%2</source>
        <translation>%1 ist auf einen schwerwiegenden Fehler gestoßen und muss beendet werden:
%2</translation>
    </message>
    <message>
        <source>Halvaro needs a processor with the SSE4.1 instruction set (x86-64 processors made since about 2008 have it). This processor does not offer it, so Halvaro cannot run on this computer.</source>
        <translation>Halvaro benötigt einen Prozessor mit dem Befehlssatz SSE4.1 (x86-64-Prozessoren, die seit etwa 2008 gebaut werden, haben ihn). Dieser Prozessor bietet ihn nicht, daher kann Halvaro auf diesem Computer nicht laufen.</translation>
    </message>
    <message>
        <source>Unsupported processor</source>
        <translation>Prozessor nicht unterstützt</translation>
    </message>
    <message>
        <source>Out Of Memory while creating an image.</source>
        <translation>Nicht genügend Arbeitsspeicher beim Erstellen eines Bildes.</translation>
    </message>
    <message>
        <source>There seems to be not enough usable memory.</source>
        <translation>Es scheint nicht genügend nutzbarer Speicher vorhanden zu sein.</translation>
    </message>
    <message>
        <source>You can work with smaller images or use a 64-bit version of this program to avoid this problem. %1 %2</source>
        <translation>Sie können mit kleineren Bildern arbeiten oder eine 64-Bit-Version dieses Programms verwenden, um dieses Problem zu vermeiden. %1 %2</translation>
    </message>
</context>
<context>
    <name>ks::application_log</name>
    <message>
        <source>Clear application logs</source>
        <translation>Anwendungsprotokolle leeren</translation>
    </message>
    <message>
        <source>Do you really want to clear the application logs?</source>
        <translation>Möchten Sie die Anwendungsprotokolle wirklich leeren?</translation>
    </message>
    <message>
        <source>Network report</source>
        <translation>Netzwerkbericht</translation>
    </message>
    <message>
        <source>Failed to save application logs</source>
        <translation>Anwendungsprotokolle konnten nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Can&apos;t save the application logs to
%1

You might not have write permission or the disk might be full.</source>
        <translation>Die Anwendungsprotokolle können nicht gespeichert werden unter
%1

Möglicherweise fehlt die Schreibberechtigung oder der Datenträger ist voll.</translation>
    </message>
    <message>
        <source>Failed to write the complete application logs to
%1

Could only write %2/%3 bytes. The disk might be full.</source>
        <translation>Die Anwendungsprotokolle konnten nicht vollständig geschrieben werden nach
%1

Nur %2/%3 Bytes konnten geschrieben werden. Der Datenträger ist möglicherweise voll.</translation>
    </message>
    <message>
        <source>Application logs saved</source>
        <translation>Anwendungsprotokolle gespeichert</translation>
    </message>
    <message>
        <source>The application logs were saved to
%1</source>
        <translation>Die Anwendungsprotokolle wurden gespeichert unter
%1</translation>
    </message>
    <message>
        <source>Application Log</source>
        <translation>Anwendungsprotokoll</translation>
    </message>
    <message>
        <source>Save to disk</source>
        <translation>Auf Datenträger speichern</translation>
    </message>
    <message>
        <source>Clear log</source>
        <translation>Protokoll leeren</translation>
    </message>
</context>
<context>
    <name>ks::dialog_3rd_part_lib_info</name>
    <message>
        <source>About 3rd party libraries</source>
        <translation>Über Bibliotheken von Drittanbietern</translation>
    </message>
    <message>
        <source>%1 uses the following open source and/or 3rd party libraries:</source>
        <translation>%1 verwendet die folgenden Open-Source- und/oder Drittanbieter-Bibliotheken:</translation>
    </message>
    <message>
        <source>This software dynamically links to Qt which is licensed under the LGPL license.</source>
        <translation>Diese Software bindet Qt dynamisch ein, das unter der LGPL lizenziert ist.</translation>
    </message>
    <message>
        <source>The source code for Qt SDK can be found at %1.</source>
        <translation>Den Quellcode des Qt SDK finden Sie unter %1.</translation>
    </message>
</context>
<context>
    <name>ks::dialog_about</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Webseite:</source>
        <translation>Webseite:</translation>
    </message>
    <message>
        <source>Click here for 3rd party library information</source>
        <translation>Hier klicken für Informationen zu Bibliotheken von Drittanbietern</translation>
    </message>
    <message>
        <source>© 2013–%1 Kestrova</source>
        <translation>© 2013–%1 Kestrova</translation>
    </message>
</context>
<context>
    <name>ks::image_load</name>
    <message>
        <source>Can&apos;t load %1. The image has %2 x %3 pixels; its working copy would need %4 MiB, more than the %5 MiB loading accepts.</source>
        <translation>%1 kann nicht geladen werden. Das Bild hat %2 x %3 Pixel; seine Arbeitskopie bräuchte %4 MiB, mehr als die %5 MiB, die das Laden erlaubt.</translation>
    </message>
    <message>
        <source>The image</source>
        <translation>Das Bild</translation>
    </message>
    <message>
        <source>%1 is damaged or incomplete (%2)</source>
        <translation>%1 ist beschädigt oder unvollständig (%2)</translation>
    </message>
    <message>
        <source>%1 uses a kind of image that cannot be read (%2)</source>
        <translation>%1 verwendet eine Bildart, die nicht gelesen werden kann (%2)</translation>
    </message>
    <message>
        <source>%1 uses signed 16-bit RGB samples, which cannot be read</source>
        <translation>%1 verwendet vorzeichenbehaftete 16-Bit-RGB-Werte, die nicht gelesen werden können</translation>
    </message>
    <message>
        <source>%1 is empty</source>
        <translation>%1 ist leer</translation>
    </message>
    <message>
        <source>%1 is not an image format Halvaro reads</source>
        <translation>%1 ist kein Bildformat, das Halvaro liest</translation>
    </message>
    <message>
        <source>%1 has %2 bits per pixel; images below 8 bits per pixel cannot be read</source>
        <translation>%1 hat %2 Bit pro Pixel; Bilder unter 8 Bit pro Pixel können nicht gelesen werden</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 existiert nicht</translation>
    </message>
    <message>
        <source>The file</source>
        <translation>Die Datei</translation>
    </message>
    <message>
        <source>%1 is a folder</source>
        <translation>%1 ist ein Ordner</translation>
    </message>
    <message>
        <source>%1 cannot be opened (%2)</source>
        <translation>%1 kann nicht geöffnet werden (%2)</translation>
    </message>
    <message>
        <source>%1 cannot be read (%2)</source>
        <translation>%1 kann nicht gelesen werden (%2)</translation>
    </message>
    <message>
        <source>%1 could not be read as an image</source>
        <translation>%1 konnte nicht als Bild gelesen werden</translation>
    </message>
</context>
<context>
    <name>ks::image_save</name>
    <message>
        <source>there is no picture</source>
        <translation>es gibt kein Bild</translation>
    </message>
    <message>
        <source>the PNG encoder failed</source>
        <translation>der PNG-Encoder ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>no image format is known by that name</source>
        <translation>kein Bildformat ist unter diesem Namen bekannt</translation>
    </message>
    <message>
        <source>the picture could not be converted for this format</source>
        <translation>das Bild konnte nicht für dieses Format umgewandelt werden</translation>
    </message>
    <message>
        <source>the encoder failed</source>
        <translation>der Encoder ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 could not be saved (%2)</source>
        <translation>%1 konnte nicht gespeichert werden (%2)</translation>
    </message>
</context>
<context>
    <name>ks::widget_image_area</name>
    <message>
        <source>Toggles the display between original and modified image.</source>
        <translation>Wechselt die Anzeige zwischen Original und bearbeitetem Bild.</translation>
    </message>
    <message>
        <source>Left mouse button just shows while holding it and right mouse button toggles view.</source>
        <translation>Die linke Maustaste zeigt es nur, solange sie gedrückt ist; die rechte Maustaste schaltet die Ansicht um.</translation>
    </message>
    <message>
        <source>Tries to read an image from the clipboard.</source>
        <translation>Versucht, ein Bild aus der Zwischenablage zu lesen.</translation>
    </message>
    <message>
        <source>Loads the previous image in the folder of the currently loaded image.</source>
        <translation>Lädt das vorherige Bild im Ordner des aktuell geladenen Bildes.</translation>
    </message>
    <message>
        <source>Opens a file load dialog.</source>
        <translation>Öffnet einen Dialog zum Laden einer Datei.</translation>
    </message>
    <message>
        <source>Loads the next image in the folder of the currently loaded image.</source>
        <translation>Lädt das nächste Bild im Ordner des aktuell geladenen Bildes.</translation>
    </message>
    <message>
        <source>Opens a save file dialog to save the image.</source>
        <translation>Öffnet einen Dialog zum Speichern des Bildes.</translation>
    </message>
    <message>
        <source>All Supported Image Files</source>
        <translation>Alle unterstützten Bilddateien</translation>
    </message>
    <message>
        <source>Please select a file to open</source>
        <translation>Bitte wählen Sie eine Datei zum Öffnen</translation>
    </message>
    <message>
        <source>The image is too large for the memory available</source>
        <translation>Das Bild ist zu groß für den verfügbaren Speicher</translation>
    </message>
    <message>
        <source>%1 is too large for the memory available</source>
        <translation>%1 ist zu groß für den verfügbaren Speicher</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>%1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>The image cannot be read (%1)</source>
        <translation>Das Bild kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>%1 cannot be read (%2)</source>
        <translation>%1 kann nicht gelesen werden (%2)</translation>
    </message>
    <message>
        <source>The image holds no pixels</source>
        <translation>Das Bild enthält keine Pixel</translation>
    </message>
</context>
</TS>
