<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>QObject</name>
    <message>
        <source>Application language changed</source>
        <translation>Langue de l&apos;application modifiée</translation>
    </message>
    <message>
        <source>The application language has been changed.
The application needs to be restarted to use the new language.</source>
        <translation>La langue de l&apos;application a été modifiée.
L&apos;application doit être redémarrée pour utiliser la nouvelle langue.</translation>
    </message>
    <message>
        <source>Continue working</source>
        <translation>Continuer à travailler</translation>
    </message>
    <message>
        <source>Quit now</source>
        <translation>Quitter maintenant</translation>
    </message>
    <message>
        <source>Fatal error</source>
        <translation>Erreur fatale</translation>
    </message>
    <message>
        <source>%1 encountered a fatal error and must be terminated:
%2</source>
        <translation>%1 a rencontré une erreur fatale et doit être arrêté :
%2</translation>
    </message>
    <message>
        <source>Halvaro needs a processor with the SSE4.1 instruction set (x86-64 processors made since about 2008 have it). This processor does not offer it, so Halvaro cannot run on this computer.</source>
        <translation>Halvaro a besoin d&apos;un processeur doté du jeu d&apos;instructions SSE4.1 (les processeurs x86-64 fabriqués depuis 2008 environ en disposent). Ce processeur ne le propose pas : Halvaro ne peut donc pas fonctionner sur cet ordinateur.</translation>
    </message>
    <message>
        <source>Unsupported processor</source>
        <translation>Processeur non pris en charge</translation>
    </message>
    <message>
        <source>Out Of Memory while creating an image.</source>
        <translation>Mémoire insuffisante lors de la création d&apos;une image.</translation>
    </message>
    <message>
        <source>There seems to be not enough usable memory.</source>
        <translation>La mémoire utilisable semble insuffisante.</translation>
    </message>
    <message>
        <source>You can work with smaller images or use a 64-bit version of this program to avoid this problem. %1 %2</source>
        <translation>Vous pouvez travailler avec des images plus petites ou utiliser une version 64 bits de ce programme pour éviter ce problème. %1 %2</translation>
    </message>
</context>
<context>
    <name>ks::application_log</name>
    <message>
        <source>Clear application logs</source>
        <translation>Effacer les journaux de l&apos;application</translation>
    </message>
    <message>
        <source>Do you really want to clear the application logs?</source>
        <translation>Voulez-vous vraiment effacer les journaux de l&apos;application ?</translation>
    </message>
    <message>
        <source>Network report</source>
        <translation>Rapport réseau</translation>
    </message>
    <message>
        <source>Failed to save application logs</source>
        <translation>Impossible d&apos;enregistrer les journaux de l&apos;application</translation>
    </message>
    <message>
        <source>Can&apos;t save the application logs to
%1

You might not have write permission or the disk might be full.</source>
        <translation>Impossible d&apos;enregistrer les journaux de l&apos;application dans
%1

Vous n&apos;avez peut-être pas l&apos;autorisation d&apos;écrire, ou le disque est peut-être plein.</translation>
    </message>
    <message>
        <source>Failed to write the complete application logs to
%1

Could only write %2/%3 bytes. The disk might be full.</source>
        <translation>Impossible d&apos;écrire entièrement les journaux de l&apos;application dans
%1

Seuls %2/%3 octets ont pu être écrits. Le disque est peut-être plein.</translation>
    </message>
    <message>
        <source>Application logs saved</source>
        <translation>Journaux de l&apos;application enregistrés</translation>
    </message>
    <message>
        <source>The application logs were saved to
%1</source>
        <translation>Les journaux de l&apos;application ont été enregistrés dans
%1</translation>
    </message>
    <message>
        <source>Application Log</source>
        <translation>Journal de l&apos;application</translation>
    </message>
    <message>
        <source>Save to disk</source>
        <translation>Enregistrer sur le disque</translation>
    </message>
    <message>
        <source>Clear log</source>
        <translation>Effacer le journal</translation>
    </message>
</context>
<context>
    <name>ks::dialog_3rd_part_lib_info</name>
    <message>
        <source>About 3rd party libraries</source>
        <translation>À propos des bibliothèques tierces</translation>
    </message>
    <message>
        <source>%1 uses the following open source and/or 3rd party libraries:</source>
        <translation>%1 utilise les bibliothèques open source et/ou tierces suivantes :</translation>
    </message>
    <message>
        <source>This software dynamically links to Qt which is licensed under the LGPL license.</source>
        <translation>Ce logiciel est lié dynamiquement à Qt, distribué sous licence LGPL.</translation>
    </message>
    <message>
        <source>The source code for Qt SDK can be found at %1.</source>
        <translation>Le code source du SDK Qt se trouve à l&apos;adresse %1.</translation>
    </message>
</context>
<context>
    <name>ks::dialog_about</name>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version :</translation>
    </message>
    <message>
        <source>Webseite:</source>
        <translation>Site web :</translation>
    </message>
    <message>
        <source>Click here for 3rd party library information</source>
        <translation>Cliquez ici pour les informations sur les bibliothèques tierces</translation>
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
        <translation>Impossible de charger %1. L&apos;image a %2 x %3 pixels ; sa copie de travail nécessiterait %4 Mio, plus que les %5 Mio acceptés au chargement.</translation>
    </message>
    <message>
        <source>The image</source>
        <translation>L&apos;image</translation>
    </message>
    <message>
        <source>%1 is damaged or incomplete (%2)</source>
        <translation>%1 est endommagé ou incomplet (%2)</translation>
    </message>
    <message>
        <source>%1 uses a kind of image that cannot be read (%2)</source>
        <translation>%1 utilise un type d&apos;image qui ne peut pas être lu (%2)</translation>
    </message>
    <message>
        <source>%1 uses signed 16-bit RGB samples, which cannot be read</source>
        <translation>%1 utilise des échantillons RVB 16 bits signés, qui ne peuvent pas être lus</translation>
    </message>
    <message>
        <source>%1 is empty</source>
        <translation>%1 est vide</translation>
    </message>
    <message>
        <source>%1 is not an image format Halvaro reads</source>
        <translation>%1 n&apos;est pas un format d&apos;image que Halvaro lit</translation>
    </message>
    <message>
        <source>%1 has %2 bits per pixel; images below 8 bits per pixel cannot be read</source>
        <translation>%1 a %2 bits par pixel ; les images de moins de 8 bits par pixel ne peuvent pas être lues</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 n&apos;existe pas</translation>
    </message>
    <message>
        <source>The file</source>
        <translation>Le fichier</translation>
    </message>
    <message>
        <source>%1 is a folder</source>
        <translation>%1 est un dossier</translation>
    </message>
    <message>
        <source>%1 cannot be opened (%2)</source>
        <translation>%1 ne peut pas être ouvert (%2)</translation>
    </message>
    <message>
        <source>%1 cannot be read (%2)</source>
        <translation>%1 ne peut pas être lu (%2)</translation>
    </message>
    <message>
        <source>%1 could not be read as an image</source>
        <translation>%1 n&apos;a pas pu être lu comme image</translation>
    </message>
</context>
<context>
    <name>ks::image_save</name>
    <message>
        <source>there is no picture</source>
        <translation>il n&apos;y a pas d&apos;image</translation>
    </message>
    <message>
        <source>the PNG encoder failed</source>
        <translation>l&apos;encodeur PNG a échoué</translation>
    </message>
    <message>
        <source>no image format is known by that name</source>
        <translation>aucun format d&apos;image ne porte ce nom</translation>
    </message>
    <message>
        <source>the picture could not be converted for this format</source>
        <translation>l&apos;image n&apos;a pas pu être convertie pour ce format</translation>
    </message>
    <message>
        <source>the encoder failed</source>
        <translation>l&apos;encodeur a échoué</translation>
    </message>
    <message>
        <source>%1 could not be saved (%2)</source>
        <translation>%1 n&apos;a pas pu être enregistré (%2)</translation>
    </message>
</context>
<context>
    <name>ks::widget_image_area</name>
    <message>
        <source>Toggles the display between original and modified image.</source>
        <translation>Bascule l’affichage entre l’image originale et l’image modifiée.</translation>
    </message>
    <message>
        <source>Left mouse button just shows while holding it and right mouse button toggles view.</source>
        <translation>Le bouton gauche de la souris l’affiche tant qu’il est maintenu ; le bouton droit bascule la vue.</translation>
    </message>
    <message>
        <source>Tries to read an image from the clipboard.</source>
        <translation>Tente de lire une image depuis le presse-papiers.</translation>
    </message>
    <message>
        <source>Loads the previous image in the folder of the currently loaded image.</source>
        <translation>Charge l’image précédente du dossier de l’image actuellement chargée.</translation>
    </message>
    <message>
        <source>Opens a file load dialog.</source>
        <translation>Ouvre une boîte de dialogue pour charger un fichier.</translation>
    </message>
    <message>
        <source>Loads the next image in the folder of the currently loaded image.</source>
        <translation>Charge l’image suivante du dossier de l’image actuellement chargée.</translation>
    </message>
    <message>
        <source>Opens a save file dialog to save the image.</source>
        <translation>Ouvre une boîte de dialogue pour enregistrer l’image.</translation>
    </message>
    <message>
        <source>All Supported Image Files</source>
        <translation>Tous les fichiers image pris en charge</translation>
    </message>
    <message>
        <source>Please select a file to open</source>
        <translation>Veuillez choisir un fichier à ouvrir</translation>
    </message>
    <message>
        <source>The image is too large for the memory available</source>
        <translation>L&apos;image est trop grande pour la mémoire disponible</translation>
    </message>
    <message>
        <source>%1 is too large for the memory available</source>
        <translation>%1 est trop volumineux pour la mémoire disponible</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>%1 ne peut pas être lu</translation>
    </message>
    <message>
        <source>The image cannot be read (%1)</source>
        <translation>L&apos;image ne peut pas être lue (%1)</translation>
    </message>
    <message>
        <source>%1 cannot be read (%2)</source>
        <translation>%1 ne peut pas être lu (%2)</translation>
    </message>
    <message>
        <source>The image holds no pixels</source>
        <translation>L&apos;image ne contient aucun pixel</translation>
    </message>
</context>
</TS>
