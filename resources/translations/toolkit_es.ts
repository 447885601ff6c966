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
    <name>ks::image_load</name>
    <message>
        <source>Can&apos;t load %1. The image has %2 x %3 pixels; its working copy would need %4 MiB, more than the %5 MiB loading accepts.</source>
        <translation>No se puede cargar %1. La imagen tiene %2 x %3 píxeles; su copia de trabajo necesitaría %4 MiB, más de los %5 MiB que admite la carga.</translation>
    </message>
    <message>
        <source>The image</source>
        <translation>La imagen</translation>
    </message>
    <message>
        <source>%1 is damaged or incomplete (%2)</source>
        <translation>%1 está dañado o incompleto (%2)</translation>
    </message>
    <message>
        <source>%1 uses a kind of image that cannot be read (%2)</source>
        <translation>%1 usa un tipo de imagen que no se puede leer (%2)</translation>
    </message>
    <message>
        <source>%1 uses signed 16-bit RGB samples, which cannot be read</source>
        <translation>%1 usa muestras RGB de 16 bits con signo, que no se pueden leer</translation>
    </message>
    <message>
        <source>%1 is empty</source>
        <translation>%1 está vacío</translation>
    </message>
    <message>
        <source>%1 is not an image format Halvaro reads</source>
        <translation>%1 no es un formato de imagen que Halvaro lea</translation>
    </message>
    <message>
        <source>%1 has %2 bits per pixel; images below 8 bits per pixel cannot be read</source>
        <translation>%1 tiene %2 bits por píxel; las imágenes de menos de 8 bits por píxel no se pueden leer</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 no existe</translation>
    </message>
    <message>
        <source>The file</source>
        <translation>El archivo</translation>
    </message>
    <message>
        <source>%1 is a folder</source>
        <translation>%1 es una carpeta</translation>
    </message>
    <message>
        <source>%1 cannot be opened (%2)</source>
        <translation>%1 no se puede abrir (%2)</translation>
    </message>
    <message>
        <source>%1 cannot be read (%2)</source>
        <translation>%1 no se puede leer (%2)</translation>
    </message>
    <message>
        <source>%1 could not be read as an image</source>
        <translation>%1 no se pudo leer como imagen</translation>
    </message>
</context>
<context>
    <name>ks::image_save</name>
    <message>
        <source>there is no picture</source>
        <translation>no hay ninguna imagen</translation>
    </message>
    <message>
        <source>the PNG encoder failed</source>
        <translation>el codificador PNG falló</translation>
    </message>
    <message>
        <source>no image format is known by that name</source>
        <translation>no se conoce ningún formato de imagen con ese nombre</translation>
    </message>
    <message>
        <source>the picture could not be converted for this format</source>
        <translation>la imagen no se pudo convertir para este formato</translation>
    </message>
    <message>
        <source>the encoder failed</source>
        <translation>el codificador falló</translation>
    </message>
    <message>
        <source>%1 could not be saved (%2)</source>
        <translation>%1 no se pudo guardar (%2)</translation>
    </message>
</context>
<context>
    <name>ks::widget_image_area</name>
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
        <source>All Supported Image Files</source>
        <translation>Todos los archivos de imagen compatibles</translation>
    </message>
    <message>
        <source>Please select a file to open</source>
        <translation>Seleccione un archivo para abrir</translation>
    </message>
    <message>
        <source>The image is too large for the memory available</source>
        <translation>La imagen es demasiado grande para la memoria disponible</translation>
    </message>
    <message>
        <source>%1 is too large for the memory available</source>
        <translation>%1 es demasiado grande para la memoria disponible</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>%1 no se puede leer</translation>
    </message>
    <message>
        <source>The image cannot be read (%1)</source>
        <translation>La imagen no se puede leer (%1)</translation>
    </message>
    <message>
        <source>%1 cannot be read (%2)</source>
        <translation>%1 no se puede leer (%2)</translation>
    </message>
    <message>
        <source>The image holds no pixels</source>
        <translation>La imagen no contiene píxeles</translation>
    </message>
</context>
</TS>
