<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it" sourcelanguage="en">
<context>
    <name>QObject</name>
    <message>
        <source>Application language changed</source>
        <translation>Lingua dell&apos;applicazione cambiata</translation>
    </message>
    <message>
        <source>The application language has been changed.
The application needs to be restarted to use the new language.</source>
        <translation>La lingua dell&apos;applicazione è stata cambiata.
L&apos;applicazione deve essere riavviata per usare la nuova lingua.</translation>
    </message>
    <message>
        <source>Continue working</source>
        <translation>Continua a lavorare</translation>
    </message>
    <message>
        <source>Quit now</source>
        <translation>Esci ora</translation>
    </message>
    <message>
        <source>Fatal error</source>
        <translation>Errore irreversibile</translation>
    </message>
    <message>
        <source>%1 encountered a fatal error and must be terminated:
%2</source>
        <translation>%1 ha riscontrato un errore irreversibile e deve essere chiuso:
%2</translation>
    </message>
    <message>
        <source>Halvaro needs a processor with the SSE4.1 instruction set (x86-64 processors made since about 2008 have it). This processor does not offer it, so Halvaro cannot run on this computer.</source>
        <translation>Halvaro richiede un processore con il set di istruzioni SSE4.1 (i processori x86-64 prodotti all&apos;incirca dal 2008 ne dispongono). Questo processore non lo offre, quindi Halvaro non può funzionare su questo computer.</translation>
    </message>
    <message>
        <source>Unsupported processor</source>
        <translation>Processore non supportato</translation>
    </message>
    <message>
        <source>Out Of Memory while creating an image.</source>
        <translation>Memoria esaurita durante la creazione di un&apos;immagine.</translation>
    </message>
    <message>
        <source>There seems to be not enough usable memory.</source>
        <translation>Sembra che non ci sia abbastanza memoria utilizzabile.</translation>
    </message>
    <message>
        <source>You can work with smaller images or use a 64-bit version of this program to avoid this problem. %1 %2</source>
        <translation>Puoi lavorare con immagini più piccole o usare una versione a 64 bit di questo programma per evitare il problema. %1 %2</translation>
    </message>
</context>
<context>
    <name>ks::application_log</name>
    <message>
        <source>Clear application logs</source>
        <translation>Cancella i registri dell&apos;applicazione</translation>
    </message>
    <message>
        <source>Do you really want to clear the application logs?</source>
        <translation>Vuoi davvero cancellare i registri dell&apos;applicazione?</translation>
    </message>
    <message>
        <source>Network report</source>
        <translation>Rapporto di rete</translation>
    </message>
    <message>
        <source>Failed to save application logs</source>
        <translation>Impossibile salvare i registri dell&apos;applicazione</translation>
    </message>
    <message>
        <source>Can&apos;t save the application logs to
%1

You might not have write permission or the disk might be full.</source>
        <translation>Impossibile salvare i registri dell&apos;applicazione in
%1

Potresti non avere i permessi di scrittura oppure il disco potrebbe essere pieno.</translation>
    </message>
    <message>
        <source>Failed to write the complete application logs to
%1

Could only write %2/%3 bytes. The disk might be full.</source>
        <translation>Impossibile scrivere completamente i registri dell&apos;applicazione in
%1

È stato possibile scrivere solo %2/%3 byte. Il disco potrebbe essere pieno.</translation>
    </message>
    <message>
        <source>Application logs saved</source>
        <translation>Registri dell&apos;applicazione salvati</translation>
    </message>
    <message>
        <source>The application logs were saved to
%1</source>
        <translation>I registri dell&apos;applicazione sono stati salvati in
%1</translation>
    </message>
    <message>
        <source>Application Log</source>
        <translation>Registro dell&apos;applicazione</translation>
    </message>
    <message>
        <source>Save to disk</source>
        <translation>Salva su disco</translation>
    </message>
    <message>
        <source>Clear log</source>
        <translation>Cancella registro</translation>
    </message>
</context>
<context>
    <name>ks::dialog_3rd_part_lib_info</name>
    <message>
        <source>About 3rd party libraries</source>
        <translation>Informazioni sulle librerie di terze parti</translation>
    </message>
    <message>
        <source>%1 uses the following open source and/or 3rd party libraries:</source>
        <translation>%1 utilizza le seguenti librerie open source e/o di terze parti:</translation>
    </message>
    <message>
        <source>This software dynamically links to Qt which is licensed under the LGPL license.</source>
        <translation>Questo software si collega dinamicamente a Qt, distribuito con licenza LGPL.</translation>
    </message>
    <message>
        <source>The source code for Qt SDK can be found at %1.</source>
        <translation>Il codice sorgente dell&apos;SDK Qt si trova all&apos;indirizzo %1.</translation>
    </message>
</context>
<context>
    <name>ks::dialog_about</name>
    <message>
        <source>About</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Versione:</translation>
    </message>
    <message>
        <source>Webseite:</source>
        <translation>Sito web:</translation>
    </message>
    <message>
        <source>Click here for 3rd party library information</source>
        <translation>Fai clic qui per le informazioni sulle librerie di terze parti</translation>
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
        <translation>Impossibile caricare %1. L&apos;immagine ha %2 x %3 pixel; la sua copia di lavoro richiederebbe %4 MiB, più dei %5 MiB accettati dal caricamento.</translation>
    </message>
    <message>
        <source>The image</source>
        <translation>L&apos;immagine</translation>
    </message>
    <message>
        <source>%1 is damaged or incomplete (%2)</source>
        <translation>%1 è danneggiato o incompleto (%2)</translation>
    </message>
    <message>
        <source>%1 uses a kind of image that cannot be read (%2)</source>
        <translation>%1 usa un tipo di immagine che non può essere letto (%2)</translation>
    </message>
    <message>
        <source>%1 uses signed 16-bit RGB samples, which cannot be read</source>
        <translation>%1 usa campioni RGB a 16 bit con segno, che non possono essere letti</translation>
    </message>
    <message>
        <source>%1 is empty</source>
        <translation>%1 è vuoto</translation>
    </message>
    <message>
        <source>%1 is not an image format Halvaro reads</source>
        <translation>%1 non è un formato di immagine che Halvaro legge</translation>
    </message>
    <message>
        <source>%1 has %2 bits per pixel; images below 8 bits per pixel cannot be read</source>
        <translation>%1 ha %2 bit per pixel; le immagini sotto gli 8 bit per pixel non possono essere lette</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 non esiste</translation>
    </message>
    <message>
        <source>The file</source>
        <translation>Il file</translation>
    </message>
    <message>
        <source>%1 is a folder</source>
        <translation>%1 è una cartella</translation>
    </message>
    <message>
        <source>%1 cannot be opened (%2)</source>
        <translation>%1 non può essere aperto (%2)</translation>
    </message>
    <message>
        <source>%1 cannot be read (%2)</source>
        <translation>%1 non può essere letto (%2)</translation>
    </message>
    <message>
        <source>%1 could not be read as an image</source>
        <translation>Impossibile leggere %1 come immagine</translation>
    </message>
</context>
<context>
    <name>ks::image_save</name>
    <message>
        <source>there is no picture</source>
        <translation>non c&apos;è alcuna immagine</translation>
    </message>
    <message>
        <source>the PNG encoder failed</source>
        <translation>il codificatore PNG non è riuscito</translation>
    </message>
    <message>
        <source>no image format is known by that name</source>
        <translation>nessun formato di immagine è noto con quel nome</translation>
    </message>
    <message>
        <source>the picture could not be converted for this format</source>
        <translation>non è stato possibile convertire l&apos;immagine per questo formato</translation>
    </message>
    <message>
        <source>the encoder failed</source>
        <translation>il codificatore non è riuscito</translation>
    </message>
    <message>
        <source>%1 could not be saved (%2)</source>
        <translation>Impossibile salvare %1 (%2)</translation>
    </message>
</context>
<context>
    <name>ks::widget_image_area</name>
    <message>
        <source>Toggles the display between original and modified image.</source>
        <translation>Alterna la visualizzazione tra immagine originale e modificata.</translation>
    </message>
    <message>
        <source>Left mouse button just shows while holding it and right mouse button toggles view.</source>
        <translation>Il tasto sinistro del mouse lo mostra solo finché è premuto; il tasto destro alterna la vista.</translation>
    </message>
    <message>
        <source>Tries to read an image from the clipboard.</source>
        <translation>Prova a leggere un’immagine dagli appunti.</translation>
    </message>
    <message>
        <source>Loads the previous image in the folder of the currently loaded image.</source>
        <translation>Carica l’immagine precedente nella cartella dell’immagine attualmente caricata.</translation>
    </message>
    <message>
        <source>Opens a file load dialog.</source>
        <translation>Apre una finestra per caricare un file.</translation>
    </message>
    <message>
        <source>Loads the next image in the folder of the currently loaded image.</source>
        <translation>Carica l’immagine successiva nella cartella dell’immagine attualmente caricata.</translation>
    </message>
    <message>
        <source>Opens a save file dialog to save the image.</source>
        <translation>Apre una finestra per salvare l’immagine.</translation>
    </message>
    <message>
        <source>All Supported Image Files</source>
        <translation>Tutti i file immagine supportati</translation>
    </message>
    <message>
        <source>Please select a file to open</source>
        <translation>Seleziona un file da aprire</translation>
    </message>
    <message>
        <source>The image is too large for the memory available</source>
        <translation>L&apos;immagine è troppo grande per la memoria disponibile</translation>
    </message>
    <message>
        <source>%1 is too large for the memory available</source>
        <translation>%1 è troppo grande per la memoria disponibile</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>%1 non può essere letto</translation>
    </message>
    <message>
        <source>The image cannot be read (%1)</source>
        <translation>L&apos;immagine non può essere letta (%1)</translation>
    </message>
    <message>
        <source>%1 cannot be read (%2)</source>
        <translation>%1 non può essere letto (%2)</translation>
    </message>
    <message>
        <source>The image holds no pixels</source>
        <translation>L&apos;immagine non contiene pixel</translation>
    </message>
</context>
</TS>
