// Exports the active document, or a new document made of its selected layers, as a PNG with
// its colour profile. Reduced mode scales the copy so that its longer edge is 2000 pixels.
function selectedLayerIndices() {
    var reference = new ActionReference();
    reference.putEnumerated(charIDToTypeID("Dcmn"), charIDToTypeID("Ordn"), charIDToTypeID("Trgt"));
    var document = executeActionGet(reference);
    var indices = [];
    if (document.hasKey(stringIDToTypeID("targetLayers"))) {
        var list = document.getList(stringIDToTypeID("targetLayers"));
        for (var i = 0; i < list.count; i++)
            indices.push(list.getReference(i).getIndex());
    }
    return indices;
}

var original = null;
try {
    original = app.activeDocument;
} catch (e) {
    original = null;
}
if (!original)
    return "No document";

var selected = original.layers.length > 1 ? selectedLayerIndices() : [];
var copy;
if (selected.length > 0) {
    var make = new ActionDescriptor();
    var documentClass = new ActionReference();
    documentClass.putClass(charIDToTypeID("Dcmn"));
    make.putReference(charIDToTypeID("null"), documentClass);
    var targetLayers = new ActionReference();
    targetLayers.putEnumerated(charIDToTypeID("Lyr "), charIDToTypeID("Ordn"), charIDToTypeID("Trgt"));
    make.putReference(charIDToTypeID("Usng"), targetLayers);
    make.putInteger(charIDToTypeID("Vrsn"), 5);
    executeAction(charIDToTypeID("Mk  "), make, DialogModes.NO);
    copy = app.activeDocument;
} else {
    copy = original.duplicate("ks_temp", false);
}

var reduced = %2;
var longest = 2000;
var width = copy.width.as("px");
var height = copy.height.as("px");
if (reduced && (width > longest || height > longest)) {
    app.activeDocument = copy;
    var aspect = width / height;
    var size = new ActionDescriptor();
    size.putUnitDouble(charIDToTypeID(aspect > 1 ? "Wdth" : "Hght"), charIDToTypeID("#Pxl"), longest);
    size.putBoolean(stringIDToTypeID("scaleStyles"), true);
    size.putBoolean(charIDToTypeID("CnsP"), true);
    size.putEnumerated(charIDToTypeID("Intr"), charIDToTypeID("Intp"), charIDToTypeID("Blnr"));
    executeAction(charIDToTypeID("ImgS"), size, DialogModes.NO);
}

var options = new ExportOptionsSaveForWeb();
options.PNG8 = false;
options.format = SaveDocumentType.PNG;
options.includeProfile = true;
var location = "%1";
copy.exportDocument(new File(location), ExportType.SAVEFORWEB, options);
copy.close(SaveOptions.DONOTSAVECHANGES);
app.activeDocument = original;
