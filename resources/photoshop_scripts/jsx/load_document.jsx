// Opens the file named by the caller as a new document.
var location = "%1";
app.open(new File(location));
