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
    <message>
        <source>Open Photos</source>
        <translation>Ouvrir des photos</translation>
    </message>
    <message>
        <source>Image Files (*.png *.jpg *.jpeg *.bmp *.tif *.tiff)</source>
        <translation>Fichiers image (*.png *.jpg *.jpeg *.bmp *.tif *.tiff)</translation>
    </message>
    <message>
        <source>Shows the settings dialog.</source>
        <translation>Affiche la boîte de dialogue des réglages.</translation>
    </message>
    <message>
        <source>Load file...</source>
        <translation>Charger un fichier...</translation>
    </message>
    <message>
        <source>Get from Photoshop...</source>
        <translation>Récupérer depuis Photoshop...</translation>
    </message>
    <message>
        <source>Save Image...</source>
        <translation>Enregistrer l&apos;image...</translation>
    </message>
    <message>
        <source>Send Image to Photoshop...</source>
        <translation>Envoyer l&apos;image à Photoshop...</translation>
    </message>
    <message>
        <source>Save LUT...</source>
        <translation>Enregistrer la LUT...</translation>
    </message>
    <message>
        <source>Send LUT to Photoshop...</source>
        <translation>Envoyer la LUT à Photoshop...</translation>
    </message>
    <message>
        <source>Activates crop mode which allows you to crop the image.
Hotkey: C</source>
        <translation>Active le mode recadrage qui permet de recadrer l&apos;image.
Raccourci : C</translation>
    </message>
    <message>
        <source>Allows to align (rotate) the image with a vertical or horizontal element in the image.
Click on a starting and an end point.
Hotkey: R
Abort with Escape or a non-primary mouse button (for example right click or middle click for a default configured mouse).</source>
        <translation>Permet d&apos;aligner (faire pivoter) l&apos;image sur un élément vertical ou horizontal de l&apos;image.
Cliquez sur un point de départ et un point d&apos;arrivée.
Raccourci : R
Annulez avec Échap ou un bouton de souris non principal (par exemple clic droit ou clic du milieu sur une souris configurée par défaut).</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Tries to automatically correct an image rotation.</source>
        <translation>Tente de corriger automatiquement la rotation de l&apos;image.</translation>
    </message>
    <message>
        <source>Highlights all completely black (0,0,0) and white (255,255,255) pixels with a red hatching
and when at least one color channel is 0 or 255 with a red-green-blue hatching.
Hotkey: E</source>
        <translation>Met en évidence tous les pixels entièrement noirs (0,0,0) et blancs (255,255,255) par des hachures rouges
et, lorsqu&apos;au moins un canal de couleur vaut 0 ou 255, par des hachures rouge-vert-bleu.
Raccourci : E</translation>
    </message>
    <message>
        <source>Toggles between original image and resulting image.
Hotkey: Q</source>
        <translation>Bascule entre l&apos;image d&apos;origine et l&apos;image obtenue.
Raccourci : Q</translation>
    </message>
    <message>
        <source>Shows the about dialog.</source>
        <translation>Affiche la boîte de dialogue À propos.</translation>
    </message>
    <message>
        <source>Hi-Color: %1%</source>
        <translation>Couleur hautes lumières : %1%</translation>
    </message>
    <message>
        <source>Lo-Color: %1%</source>
        <translation>Couleur ombres : %1%</translation>
    </message>
    <message>
        <source>Vibrance: %1</source>
        <translation>Vibrance : %1</translation>
    </message>
    <message>
        <source>Black Point: %1</source>
        <translation>Point noir : %1</translation>
    </message>
    <message>
        <source>White Point: %1</source>
        <translation>Point blanc : %1</translation>
    </message>
    <message>
        <source>Gamma: %1</source>
        <translation>Gamma : %1</translation>
    </message>
    <message>
        <source>x2</source>
        <translation>x2</translation>
    </message>
    <message>
        <source>by Kestrova</source>
        <translation>par Kestrova</translation>
    </message>
    <message>
        <source>Could not load image</source>
        <translation>Impossible de charger l&apos;image</translation>
    </message>
    <message>
        <source>There is not enough memory.</source>
        <translation>La mémoire est insuffisante.</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Enregistrer l&apos;image</translation>
    </message>
    <message>
        <source>Could not save the image</source>
        <translation>Impossible d&apos;enregistrer l&apos;image</translation>
    </message>
    <message>
        <source>The image could not be written.</source>
        <translation>L&apos;image n&apos;a pas pu être écrite.</translation>
    </message>
    <message>
        <source>Waiting for Photoshop</source>
        <translation>En attente de Photoshop</translation>
    </message>
    <message>
        <source>

No Photoshop bridge is set up (environment variable HALVARO_PHOTOSHOP_BRIDGE).</source>
        <translation>

Aucune passerelle Photoshop n’est configurée (variable d’environnement HALVARO_PHOTOSHOP_BRIDGE).</translation>
    </message>
    <message>
        <source>

Please also check the bridge command in HALVARO_PHOTOSHOP_BRIDGE.</source>
        <translation>

Veuillez aussi vérifier la commande de passerelle dans HALVARO_PHOTOSHOP_BRIDGE.</translation>
    </message>
    <message>
        <source>Loading from Adobe Photoshop failed</source>
        <translation>Échec du chargement depuis Adobe Photoshop</translation>
    </message>
    <message>
        <source>Failed to load an image/layer from Adobe Photoshop.
Please make sure Adobe Photoshop is running and a document is open.%1</source>
        <translation>Impossible de charger une image ou un calque depuis Adobe Photoshop.
Veuillez vérifier qu’Adobe Photoshop est lancé et qu’un document est ouvert.%1</translation>
    </message>
    <message>
        <source>Loading image from Photoshop</source>
        <translation>Chargement de l’image depuis Photoshop</translation>
    </message>
    <message>
        <source>Sending image to Adobe Photoshop failed</source>
        <translation>Échec de l’envoi de l’image à Adobe Photoshop</translation>
    </message>
    <message>
        <source>There is no image to send to Adobe Photoshop.</source>
        <translation>Il n’y a aucune image à envoyer à Adobe Photoshop.</translation>
    </message>
    <message>
        <source>Failed to send the image to Adobe Photoshop.
Please make sure Photoshop is running and a document is open.%1</source>
        <translation>Impossible d’envoyer l’image à Adobe Photoshop.
Veuillez vérifier que Photoshop est lancé et qu’un document est ouvert.%1</translation>
    </message>
    <message>
        <source>Sending image to Photoshop</source>
        <translation>Envoi de l’image à Photoshop</translation>
    </message>
    <message>
        <source>No temporary file could be made for the image.</source>
        <translation>Impossible de créer un fichier temporaire pour l’image.</translation>
    </message>
    <message>
        <source>Failed to send the image to Adobe Photoshop.
The image could not be saved: %1</source>
        <translation>Impossible d’envoyer l’image à Adobe Photoshop.
L’image n’a pas pu être enregistrée : %1</translation>
    </message>
    <message>
        <source>Sending LUT to Adobe Photoshop failed</source>
        <translation>Échec de l’envoi de la LUT à Adobe Photoshop</translation>
    </message>
    <message>
        <source>Failed to send the LUT to Adobe Photoshop.
Please make sure Photoshop is running and a document is open.%1</source>
        <translation>Impossible d’envoyer la LUT à Adobe Photoshop.
Veuillez vérifier que Photoshop est lancé et qu’un document est ouvert.%1</translation>
    </message>
    <message>
        <source>Sending LUT to Photoshop</source>
        <translation>Envoi de la LUT à Photoshop</translation>
    </message>
    <message>
        <source>Changelog</source>
        <translation>Journal des modifications</translation>
    </message>
    <message>
        <source>&lt;div style=&quot;margin:2em;&quot;&gt;&lt;h1&gt;Halvaro Changelog&lt;/h1&gt;&lt;h3&gt;1.0.0&lt;/h3&gt;&lt;ul&gt;  &lt;li&gt;First version&lt;/li&gt;&lt;/ul&gt;&lt;/div&gt;</source>
        <translation>&lt;div style=&quot;margin:2em;&quot;&gt;&lt;h1&gt;Journal des modifications de Halvaro&lt;/h1&gt;&lt;h3&gt;1.0.0&lt;/h3&gt;&lt;ul&gt;  &lt;li&gt;Première version&lt;/li&gt;&lt;/ul&gt;&lt;/div&gt;</translation>
    </message>
    <message>
        <source>%1 could not be loaded</source>
        <translation>%1 n&apos;a pas pu être chargé</translation>
    </message>
</context>
<context>
    <name>development_pipeline</name>
    <message>
        <source>There is no image to save.</source>
        <translation>Il n&apos;y a aucune image à enregistrer.</translation>
    </message>
    <message>
        <source>There is not enough memory to develop the image at full resolution (%1 x %2).</source>
        <translation>La mémoire est insuffisante pour développer l&apos;image en pleine résolution (%1 x %2).</translation>
    </message>
    <message>
        <source>The image could not be written to %1.</source>
        <translation>L&apos;image n&apos;a pas pu être écrite dans %1.</translation>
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
