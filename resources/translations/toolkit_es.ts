<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>QObject</name>
    <message>
        <source>Application language changed</source>
        <translation>Idioma de la aplicación cambiado</translation>
    </message>
    <message>
        <source>The application language has been changed.
The application needs to be restarted to use the new language.</source>
        <translation>Se ha cambiado el idioma de la aplicación.
Es necesario reiniciar la aplicación para usar el nuevo idioma.</translation>
    </message>
    <message>
        <source>Continue working</source>
        <translation>Seguir trabajando</translation>
    </message>
    <message>
        <source>Quit now</source>
        <translation>Salir ahora</translation>
    </message>
    <message>
        <source>Fatal error</source>
        <translation>Error fatal</translation>
    </message>
    <message>
        <source>%1 encountered a fatal error and must be terminated:
%2</source>
        <translation>%1 ha encontrado un error fatal y debe cerrarse:
%2</translation>
    </message>
    <message>
        <source>Halvaro needs a processor with the SSE4.1 instruction set (x86-64 processors made since about 2008 have it). This processor does not offer it, so Halvaro cannot run on this computer.</source>
        <translation>Halvaro necesita un procesador con el conjunto de instrucciones SSE4.1 (los procesadores x86-64 fabricados desde 2008 aproximadamente lo tienen). Este procesador no lo ofrece, así que Halvaro no puede funcionar en este ordenador.</translation>
    </message>
    <message>
        <source>Unsupported processor</source>
        <translation>Procesador no compatible</translation>
    </message>
    <message>
        <source>Out Of Memory while creating an image.</source>
        <translation>Memoria insuficiente al crear una imagen.</translation>
    </message>
    <message>
        <source>There seems to be not enough usable memory.</source>
        <translation>Parece que no hay suficiente memoria utilizable.</translation>
    </message>
    <message>
        <source>You can work with smaller images or use a 64-bit version of this program to avoid this problem. %1 %2</source>
        <translation>Puede trabajar con imágenes más pequeñas o usar una versión de 64 bits de este programa para evitar este problema. %1 %2</translation>
    </message>
</context>
<context>
    <name>ks::application_log</name>
    <message>
        <source>Clear application logs</source>
        <translation>Borrar los registros de la aplicación</translation>
    </message>
    <message>
        <source>Do you really want to clear the application logs?</source>
        <translation>¿Seguro que desea borrar los registros de la aplicación?</translation>
    </message>
    <message>
        <source>Network report</source>
        <translation>Informe de red</translation>
    </message>
    <message>
        <source>Failed to save application logs</source>
        <translation>No se pudieron guardar los registros de la aplicación</translation>
    </message>
    <message>
        <source>Can&apos;t save the application logs to
%1

You might not have write permission or the disk might be full.</source>
        <translation>No se pueden guardar los registros de la aplicación en
%1

Puede que no tenga permiso de escritura o que el disco esté lleno.</translation>
    </message>
    <message>
        <source>Failed to write the complete application logs to
%1

Could only write %2/%3 bytes. The disk might be full.</source>
        <translation>No se pudieron escribir completos los registros de la aplicación en
%1

Solo se pudieron escribir %2/%3 bytes. Puede que el disco esté lleno.</translation>
    </message>
    <message>
        <source>Application logs saved</source>
        <translation>Registros de la aplicación guardados</translation>
    </message>
    <message>
        <source>The application logs were saved to
%1</source>
        <translation>Los registros de la aplicación se guardaron en
%1</translation>
    </message>
    <message>
        <source>Application Log</source>
        <translation>Registro de la aplicación</translation>
    </message>
    <message>
        <source>Save to disk</source>
        <translation>Guardar en disco</translation>
    </message>
    <message>
        <source>Clear log</source>
        <translation>Borrar registro</translation>
    </message>
</context>
<context>
    <name>ks::dialog_3rd_part_lib_info</name>
    <message>
        <source>About 3rd party libraries</source>
        <translation>Acerca de las bibliotecas de terceros</translation>
    </message>
    <message>
        <source>%1 uses the following open source and/or 3rd party libraries:</source>
        <translation>%1 utiliza las siguientes bibliotecas de código abierto y/o de terceros:</translation>
    </message>
    <message>
        <source>This software dynamically links to Qt which is licensed under the LGPL license.</source>
        <translation>Este software enlaza dinámicamente con Qt, que se distribuye bajo la licencia LGPL.</translation>
    </message>
    <message>
        <source>The source code for Qt SDK can be found at %1.</source>
        <translation>El código fuente del SDK de Qt se encuentra en %1.</translation>
    </message>
</context>
<context>
    <name>ks::dialog_about</name>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Versión:</translation>
    </message>
    <message>
        <source>Webseite:</source>
        <translation>Sitio web:</translation>
    </message>
    <message>
        <source>Click here for 3rd party library information</source>
        <translation>Haga clic aquí para ver información sobre las bibliotecas de terceros</translation>
    </message>
    <message>
        <source>© 2013–%1 Kestrova</source>
        <translation>© 2013–%1 Kestrova</translation>
    </message>
</context>
<context>
    <name>ks::widget_image_area</name>
    <message>
        <source>cannot be read</source>
        <translation>no se puede leer</translation>
    </message>
    <message>
        <source>Toggles the display between original and modified image.</source>
        <translation>Alterna la vista entre la imagen original y la modificada.</translation>
    </message>
    <message>
        <source>Left mouse button just shows while holding it and right mouse button toggles view.</source>
        <translation>El botón izquierdo del ratón lo muestra solo mientras se mantiene pulsado; el botón derecho alterna la vista.</translation>
    </message>
    <message>
        <source>Tries to read an image from the clipboard.</source>
        <translation>Intenta leer una imagen del portapapeles.</translation>
    </message>
    <message>
        <source>Loads the previous image in the folder of the currently loaded image.</source>
        <translation>Carga la imagen anterior de la carpeta de la imagen cargada actualmente.</translation>
    </message>
    <message>
        <source>Opens a file load dialog.</source>
        <translation>Abre un diálogo para cargar un archivo.</translation>
    </message>
    <message>
        <source>Loads the next image in the folder of the currently loaded image.</source>
        <translation>Carga la imagen siguiente de la carpeta de la imagen cargada actualmente.</translation>
    </message>
    <message>
        <source>Opens a save file dialog to save the image.</source>
        <translation>Abre un diálogo para guardar la imagen.</translation>
    </message>
    <message>
        <source>is too large for the memory available</source>
        <translation>es demasiado grande para la memoria disponible</translation>
    </message>
    <message>
        <source>holds no pixels</source>
        <translation>no contiene píxeles</translation>
    </message>
    <message>
        <source>All Supported Image Files</source>
        <translation>Todos los archivos de imagen compatibles</translation>
    </message>
    <message>
        <source>Please select a file to open</source>
        <translation>Seleccione un archivo para abrir</translation>
    </message>
</context>
</TS>
