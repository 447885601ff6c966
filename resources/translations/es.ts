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
    <message>
        <source>Open Photos</source>
        <translation>Abrir fotos</translation>
    </message>
    <message>
        <source>Image Files (*.png *.jpg *.jpeg *.bmp *.tif *.tiff)</source>
        <translation>Archivos de imagen (*.png *.jpg *.jpeg *.bmp *.tif *.tiff)</translation>
    </message>
    <message>
        <source>Shows the settings dialog.</source>
        <translation>Muestra el diálogo de ajustes.</translation>
    </message>
    <message>
        <source>Load file...</source>
        <translation>Cargar archivo...</translation>
    </message>
    <message>
        <source>Get from Photoshop...</source>
        <translation>Obtener de Photoshop...</translation>
    </message>
    <message>
        <source>Save Image...</source>
        <translation>Guardar imagen...</translation>
    </message>
    <message>
        <source>Send Image to Photoshop...</source>
        <translation>Enviar imagen a Photoshop...</translation>
    </message>
    <message>
        <source>Save LUT...</source>
        <translation>Guardar LUT...</translation>
    </message>
    <message>
        <source>Send LUT to Photoshop...</source>
        <translation>Enviar LUT a Photoshop...</translation>
    </message>
    <message>
        <source>Activates crop mode which allows you to crop the image.
Hotkey: C</source>
        <translation>Activa el modo de recorte, que permite recortar la imagen.
Atajo: C</translation>
    </message>
    <message>
        <source>Allows to align (rotate) the image with a vertical or horizontal element in the image.
Click on a starting and an end point.
Hotkey: R
Abort with Escape or a non-primary mouse button (for example right click or middle click for a default configured mouse).</source>
        <translation>Permite alinear (girar) la imagen con un elemento vertical u horizontal de la imagen.
Haz clic en un punto inicial y en un punto final.
Atajo: R
Cancela con Escape o con un botón del ratón que no sea el principal (por ejemplo, clic derecho o central en un ratón con la configuración predeterminada).</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Tries to automatically correct an image rotation.</source>
        <translation>Intenta corregir automáticamente la rotación de la imagen.</translation>
    </message>
    <message>
        <source>Highlights all completely black (0,0,0) and white (255,255,255) pixels with a red hatching
and when at least one color channel is 0 or 255 with a red-green-blue hatching.
Hotkey: E</source>
        <translation>Resalta todos los píxeles completamente negros (0,0,0) y blancos (255,255,255) con un sombreado rojo
y, cuando al menos un canal de color es 0 o 255, con un sombreado rojo-verde-azul.
Atajo: E</translation>
    </message>
    <message>
        <source>Toggles between original image and resulting image.
Hotkey: Q</source>
        <translation>Alterna entre la imagen original y la imagen resultante.
Atajo: Q</translation>
    </message>
    <message>
        <source>Shows the about dialog.</source>
        <translation>Muestra el diálogo Acerca de.</translation>
    </message>
    <message>
        <source>Hi-Color: %1%</source>
        <translation>Color de luces: %1%</translation>
    </message>
    <message>
        <source>Lo-Color: %1%</source>
        <translation>Color de sombras: %1%</translation>
    </message>
    <message>
        <source>Vibrance: %1</source>
        <translation>Intensidad: %1</translation>
    </message>
    <message>
        <source>Black Point: %1</source>
        <translation>Punto negro: %1</translation>
    </message>
    <message>
        <source>White Point: %1</source>
        <translation>Punto blanco: %1</translation>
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
        <translation>por Kestrova</translation>
    </message>
    <message>
        <source>Could not load image</source>
        <translation>No se ha podido cargar la imagen</translation>
    </message>
    <message>
        <source>There is not enough memory.</source>
        <translation>No hay memoria suficiente.</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Guardar imagen</translation>
    </message>
    <message>
        <source>Could not save the image</source>
        <translation>No se ha podido guardar la imagen</translation>
    </message>
    <message>
        <source>The image could not be written.</source>
        <translation>No se ha podido escribir la imagen.</translation>
    </message>
    <message>
        <source>Waiting for Photoshop</source>
        <translation>Esperando a Photoshop</translation>
    </message>
    <message>
        <source>

No Photoshop bridge is set up (environment variable HALVARO_PHOTOSHOP_BRIDGE).</source>
        <translation>

No hay ningún puente con Photoshop configurado (variable de entorno HALVARO_PHOTOSHOP_BRIDGE).</translation>
    </message>
    <message>
        <source>

Please also check the bridge command in HALVARO_PHOTOSHOP_BRIDGE.</source>
        <translation>

Compruebe también el comando del puente en HALVARO_PHOTOSHOP_BRIDGE.</translation>
    </message>
    <message>
        <source>Loading from Adobe Photoshop failed</source>
        <translation>Error al cargar desde Adobe Photoshop</translation>
    </message>
    <message>
        <source>Failed to load an image/layer from Adobe Photoshop.
Please make sure Adobe Photoshop is running and a document is open.%1</source>
        <translation>No se pudo cargar una imagen o capa desde Adobe Photoshop.
Asegúrese de que Adobe Photoshop está en ejecución y de que hay un documento abierto.%1</translation>
    </message>
    <message>
        <source>Loading image from Photoshop</source>
        <translation>Cargando la imagen desde Photoshop</translation>
    </message>
    <message>
        <source>Sending image to Adobe Photoshop failed</source>
        <translation>Error al enviar la imagen a Adobe Photoshop</translation>
    </message>
    <message>
        <source>There is no image to send to Adobe Photoshop.</source>
        <translation>No hay ninguna imagen que enviar a Adobe Photoshop.</translation>
    </message>
    <message>
        <source>Failed to send the image to Adobe Photoshop.
Please make sure Photoshop is running and a document is open.%1</source>
        <translation>No se pudo enviar la imagen a Adobe Photoshop.
Asegúrese de que Photoshop está en ejecución y de que hay un documento abierto.%1</translation>
    </message>
    <message>
        <source>Sending image to Photoshop</source>
        <translation>Enviando la imagen a Photoshop</translation>
    </message>
    <message>
        <source>No temporary file could be made for the image.</source>
        <translation>No se pudo crear un archivo temporal para la imagen.</translation>
    </message>
    <message>
        <source>Failed to send the image to Adobe Photoshop.
The image could not be saved: %1</source>
        <translation>No se pudo enviar la imagen a Adobe Photoshop.
No se pudo guardar la imagen: %1</translation>
    </message>
    <message>
        <source>Sending LUT to Adobe Photoshop failed</source>
        <translation>Error al enviar la LUT a Adobe Photoshop</translation>
    </message>
    <message>
        <source>Failed to send the LUT to Adobe Photoshop.
Please make sure Photoshop is running and a document is open.%1</source>
        <translation>No se pudo enviar la LUT a Adobe Photoshop.
Asegúrese de que Photoshop está en ejecución y de que hay un documento abierto.%1</translation>
    </message>
    <message>
        <source>Sending LUT to Photoshop</source>
        <translation>Enviando la LUT a Photoshop</translation>
    </message>
    <message>
        <source>Changelog</source>
        <translation>Registro de cambios</translation>
    </message>
    <message>
        <source>&lt;div style=&quot;margin:2em;&quot;&gt;&lt;h1&gt;Halvaro Changelog&lt;/h1&gt;&lt;h3&gt;1.0.0&lt;/h3&gt;&lt;ul&gt;  &lt;li&gt;First version&lt;/li&gt;&lt;/ul&gt;&lt;/div&gt;</source>
        <translation>&lt;div style=&quot;margin:2em;&quot;&gt;&lt;h1&gt;Registro de cambios de Halvaro&lt;/h1&gt;&lt;h3&gt;1.0.0&lt;/h3&gt;&lt;ul&gt;  &lt;li&gt;Primera versión&lt;/li&gt;&lt;/ul&gt;&lt;/div&gt;</translation>
    </message>
    <message>
        <source>%1 could not be loaded</source>
        <translation>No se ha podido cargar %1</translation>
    </message>
</context>
<context>
    <name>development_pipeline</name>
    <message>
        <source>There is no image to save.</source>
        <translation>No hay ninguna imagen que guardar.</translation>
    </message>
    <message>
        <source>There is not enough memory to develop the image at full resolution (%1 x %2).</source>
        <translation>No hay memoria suficiente para revelar la imagen a resolución completa (%1 x %2).</translation>
    </message>
    <message>
        <source>The image could not be written to %1.</source>
        <translation>No se pudo escribir la imagen en %1.</translation>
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
