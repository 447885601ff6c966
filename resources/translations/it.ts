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
    <message>
        <source>Open Photos</source>
        <translation>Apri foto</translation>
    </message>
    <message>
        <source>Image Files (*.png *.jpg *.jpeg *.bmp *.tif *.tiff)</source>
        <translation>File immagine (*.png *.jpg *.jpeg *.bmp *.tif *.tiff)</translation>
    </message>
    <message>
        <source>Shows the settings dialog.</source>
        <translation>Mostra la finestra delle impostazioni.</translation>
    </message>
    <message>
        <source>Load file...</source>
        <translation>Carica file...</translation>
    </message>
    <message>
        <source>Get from Photoshop...</source>
        <translation>Prendi da Photoshop...</translation>
    </message>
    <message>
        <source>Save Image...</source>
        <translation>Salva immagine...</translation>
    </message>
    <message>
        <source>Send Image to Photoshop...</source>
        <translation>Invia immagine a Photoshop...</translation>
    </message>
    <message>
        <source>Save LUT...</source>
        <translation>Salva LUT...</translation>
    </message>
    <message>
        <source>Send LUT to Photoshop...</source>
        <translation>Invia LUT a Photoshop...</translation>
    </message>
    <message>
        <source>Activates crop mode which allows you to crop the image.
Hotkey: C</source>
        <translation>Attiva la modalità ritaglio che consente di ritagliare l&apos;immagine.
Scorciatoia: C</translation>
    </message>
    <message>
        <source>Allows to align (rotate) the image with a vertical or horizontal element in the image.
Click on a starting and an end point.
Hotkey: R
Abort with Escape or a non-primary mouse button (for example right click or middle click for a default configured mouse).</source>
        <translation>Consente di allineare (ruotare) l&apos;immagine a un elemento verticale o orizzontale dell&apos;immagine.
Fai clic su un punto iniziale e su un punto finale.
Scorciatoia: R
Annulla con Esc o con un pulsante del mouse non principale (ad esempio clic destro o centrale con un mouse configurato in modo predefinito).</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Tries to automatically correct an image rotation.</source>
        <translation>Prova a correggere automaticamente la rotazione dell&apos;immagine.</translation>
    </message>
    <message>
        <source>Highlights all completely black (0,0,0) and white (255,255,255) pixels with a red hatching
and when at least one color channel is 0 or 255 with a red-green-blue hatching.
Hotkey: E</source>
        <translation>Evidenzia tutti i pixel completamente neri (0,0,0) e bianchi (255,255,255) con un tratteggio rosso
e, quando almeno un canale di colore vale 0 o 255, con un tratteggio rosso-verde-blu.
Scorciatoia: E</translation>
    </message>
    <message>
        <source>Toggles between original image and resulting image.
Hotkey: Q</source>
        <translation>Alterna tra l&apos;immagine originale e l&apos;immagine risultante.
Scorciatoia: Q</translation>
    </message>
    <message>
        <source>Shows the about dialog.</source>
        <translation>Mostra la finestra Informazioni.</translation>
    </message>
    <message>
        <source>Hi-Color: %1%</source>
        <translation>Colore alte luci: %1%</translation>
    </message>
    <message>
        <source>Lo-Color: %1%</source>
        <translation>Colore ombre: %1%</translation>
    </message>
    <message>
        <source>Vibrance: %1</source>
        <translation>Vividezza: %1</translation>
    </message>
    <message>
        <source>Black Point: %1</source>
        <translation>Punto del nero: %1</translation>
    </message>
    <message>
        <source>White Point: %1</source>
        <translation>Punto del bianco: %1</translation>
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
        <translation>di Kestrova</translation>
    </message>
    <message>
        <source>Could not load image</source>
        <translation>Impossibile caricare l&apos;immagine</translation>
    </message>
    <message>
        <source>There is not enough memory.</source>
        <translation>La memoria non è sufficiente.</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Salva immagine</translation>
    </message>
    <message>
        <source>Could not save the image</source>
        <translation>Impossibile salvare l&apos;immagine</translation>
    </message>
    <message>
        <source>The image could not be written.</source>
        <translation>Non è stato possibile scrivere l&apos;immagine.</translation>
    </message>
    <message>
        <source>Waiting for Photoshop</source>
        <translation>In attesa di Photoshop</translation>
    </message>
    <message>
        <source>

No Photoshop bridge is set up (environment variable HALVARO_PHOTOSHOP_BRIDGE).</source>
        <translation>

Non è configurato alcun ponte verso Photoshop (variabile d’ambiente HALVARO_PHOTOSHOP_BRIDGE).</translation>
    </message>
    <message>
        <source>

Please also check the bridge command in HALVARO_PHOTOSHOP_BRIDGE.</source>
        <translation>

Controllare anche il comando del ponte in HALVARO_PHOTOSHOP_BRIDGE.</translation>
    </message>
    <message>
        <source>Loading from Adobe Photoshop failed</source>
        <translation>Caricamento da Adobe Photoshop non riuscito</translation>
    </message>
    <message>
        <source>Failed to load an image/layer from Adobe Photoshop.
Please make sure Adobe Photoshop is running and a document is open.%1</source>
        <translation>Impossibile caricare un’immagine o un livello da Adobe Photoshop.
Assicurarsi che Adobe Photoshop sia in esecuzione e che un documento sia aperto.%1</translation>
    </message>
    <message>
        <source>Loading image from Photoshop</source>
        <translation>Caricamento dell’immagine da Photoshop</translation>
    </message>
    <message>
        <source>Sending image to Adobe Photoshop failed</source>
        <translation>Invio dell’immagine ad Adobe Photoshop non riuscito</translation>
    </message>
    <message>
        <source>There is no image to send to Adobe Photoshop.</source>
        <translation>Non c’è alcuna immagine da inviare ad Adobe Photoshop.</translation>
    </message>
    <message>
        <source>Failed to send the image to Adobe Photoshop.
Please make sure Photoshop is running and a document is open.%1</source>
        <translation>Impossibile inviare l’immagine ad Adobe Photoshop.
Assicurarsi che Photoshop sia in esecuzione e che un documento sia aperto.%1</translation>
    </message>
    <message>
        <source>Sending image to Photoshop</source>
        <translation>Invio dell’immagine a Photoshop</translation>
    </message>
    <message>
        <source>No temporary file could be made for the image.</source>
        <translation>Impossibile creare un file temporaneo per l’immagine.</translation>
    </message>
    <message>
        <source>Failed to send the image to Adobe Photoshop.
The image could not be saved: %1</source>
        <translation>Impossibile inviare l’immagine ad Adobe Photoshop.
Non è stato possibile salvare l’immagine: %1</translation>
    </message>
    <message>
        <source>Sending LUT to Adobe Photoshop failed</source>
        <translation>Invio della LUT ad Adobe Photoshop non riuscito</translation>
    </message>
    <message>
        <source>Failed to send the LUT to Adobe Photoshop.
Please make sure Photoshop is running and a document is open.%1</source>
        <translation>Impossibile inviare la LUT ad Adobe Photoshop.
Assicurarsi che Photoshop sia in esecuzione e che un documento sia aperto.%1</translation>
    </message>
    <message>
        <source>Sending LUT to Photoshop</source>
        <translation>Invio della LUT a Photoshop</translation>
    </message>
    <message>
        <source>Changelog</source>
        <translation>Registro delle modifiche</translation>
    </message>
    <message>
        <source>&lt;div style=&quot;margin:2em;&quot;&gt;&lt;h1&gt;Halvaro Changelog&lt;/h1&gt;&lt;h3&gt;1.0.0&lt;/h3&gt;&lt;ul&gt;  &lt;li&gt;First version&lt;/li&gt;&lt;/ul&gt;&lt;/div&gt;</source>
        <translation>&lt;div style=&quot;margin:2em;&quot;&gt;&lt;h1&gt;Registro delle modifiche di Halvaro&lt;/h1&gt;&lt;h3&gt;1.0.0&lt;/h3&gt;&lt;ul&gt;  &lt;li&gt;Prima versione&lt;/li&gt;&lt;/ul&gt;&lt;/div&gt;</translation>
    </message>
    <message>
        <source>%1 could not be loaded</source>
        <translation>Impossibile caricare %1</translation>
    </message>
</context>
<context>
    <name>development_pipeline</name>
    <message>
        <source>There is no image to save.</source>
        <translation>Non c&apos;è nessuna immagine da salvare.</translation>
    </message>
    <message>
        <source>There is not enough memory to develop the image at full resolution (%1 x %2).</source>
        <translation>Non c&apos;è abbastanza memoria per sviluppare l&apos;immagine a piena risoluzione (%1 x %2).</translation>
    </message>
    <message>
        <source>The image could not be written to %1.</source>
        <translation>Non è stato possibile scrivere l&apos;immagine in %1.</translation>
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
