# Installation rules (make install) are added here.
